// The path picker opened from both SELECT buttons: what it picks on each way of confirming,
// what cancelling leaves, field 1042 and the trimming of a picked path.
#include "path_picker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <cstring>

#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

QString Folder1042(QWidget* picker) { return ControlByNumber<QLineEdit>(picker, 1042)->text(); }

void ClickOpen(QWidget* picker) {
    picker->findChild<QPushButton*>(QStringLiteral("openButton"))->click();
}

char* TargetOf(int button) {
    return button == 1000 ? verifyState().basePath : verifyState().verifyPath;
}

int FieldOf(int button) { return button == 1000 ? 1001 : 1003; }

}  // namespace

class PathPickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<CMainDlg> dialog_;

    QString FixturePath(const char* relative) const {
        return QString::fromStdString(tree_->Path(relative));
    }

    // Presses SELECT `button` and runs `steps` on the picker it opens; `steps` closes it.
    bool Pick(int button, const std::function<void(QFileDialog*)>& steps) {
        OnNextModal driver([&steps](QWidget* modal) { steps(qobject_cast<QFileDialog*>(modal)); },
                           dialog_.get());
        ControlByNumber<QPushButton>(dialog_.get(), button)->click();
        return driver.fired();
    }

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
        tree_ = std::make_unique<TempTree>();
        tree_->File("data/a.bin", "a");
        tree_->File("data/hvk_dummy_3394857629", "placeholder");
        tree_->Folder("data/inner");
        dialog_ = OpenMainDialog();
        SetPaths(tree_->root().c_str(), tree_->root().c_str());
    }

    void confirming_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("chosen");  // a name chosen in the list, or none
        QTest::addColumn<QString>("picked");  // relative to the fixture
        QTest::newRow("base: the open folder") << 1000 << ""
                                               << "data";
        QTest::newRow("verify: the open folder") << 1002 << ""
                                                 << "data";
        QTest::newRow("base: a file") << 1000 << "a.bin"
                                      << "data/a.bin";
        QTest::newRow("verify: a file") << 1002 << "a.bin"
                                        << "data/a.bin";
        QTest::newRow("a file named like the placeholder") << 1000 << "hvk_dummy_3394857629"
                                                           << "data/hvk_dummy_3394857629";
    }
    void confirming() {
        QFETCH(int, button);
        QFETCH(QString, chosen);
        QFETCH(QString, picked);
        const QString title = button == 1000 ? "Select Base Path" : "Select Verify Path";
        const QString data = FixturePath("data");
        QVERIFY(Pick(button, [&](QFileDialog* picker) {
            QCOMPARE(picker->windowTitle(), title);
            QCOMPARE(picker->directory().absolutePath(), QString::fromStdString(tree_->root()));
            QCOMPARE(Folder1042(picker), QString::fromStdString(tree_->root()));
            picker->setDirectory(data);
            QCOMPARE(Folder1042(picker), data);
            if (!chosen.isEmpty()) picker->selectFile(chosen);
            QCOMPARE(Folder1042(picker), data);  // choosing a file does not change it
            ClickOpen(picker);
        }));
        QCOMPARE(QString::fromUtf8(TargetOf(button)), FixturePath(picked.toUtf8().constData()));
        QCOMPARE(TextOf(dialog_.get(), FieldOf(button)), FixturePath(picked.toUtf8().constData()));
        // The other path is left alone.
        QCOMPARE(QString::fromUtf8(TargetOf(button == 1000 ? 1002 : 1000)),
                 QString::fromStdString(tree_->root()));
    }

    void fieldShowsTheFolderOpenedFirst_data() {
        QTest::addColumn<QString>("target");  // relative to the fixture; "~" for none
        QTest::addColumn<QString>("opened");
        QTest::newRow("a folder") << "data/inner"
                                  << "data/inner";
        QTest::newRow("a file: its folder") << "data/a.bin"
                                            << "data";
        QTest::newRow("nothing that exists: the home folder") << "~"
                                                              << "~";
    }
    void fieldShowsTheFolderOpenedFirst() {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        auto resolve = [this](const QString& relative) {
            return relative == "~" ? QDir::homePath() : FixturePath(relative.toUtf8().constData());
        };
        const QByteArray targetPath =
            target == "~" ? FixturePath("gone").toUtf8() : resolve(target).toUtf8();
        SetPaths(targetPath.constData(), "");
        QVERIFY(Pick(1000, [&](QFileDialog* picker) {
            QCOMPARE(picker->directory().absolutePath(), resolve(opened));
            QCOMPARE(Folder1042(picker), resolve(opened));  // before any change of folder
            picker->reject();
        }));
    }

    void doubleClickOnAFilePicksIt() {
        const QString data = FixturePath("data");
        QVERIFY(Pick(1002, [&](QFileDialog* picker) {
            picker->setDirectory(data);
            auto* model = picker->findChild<QFileSystemModel*>();
            auto* list = picker->findChild<QListView*>(QStringLiteral("listView"));
            QModelIndex item;
            QTRY_VERIFY_WITH_TIMEOUT((item = model->index(data + "/a.bin")).isValid() &&
                                         !list->visualRect(item).isEmpty(),
                                     kPatienceMs);
            const QPoint at = list->visualRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }));
        QCOMPARE(QString::fromUtf8(verifyState().verifyPath), FixturePath("data/a.bin"));
    }

    void openOnAFolderEntersIt() {
        const QString inner = FixturePath("data/inner");
        QVERIFY(Pick(1000, [&](QFileDialog* picker) {
            picker->setDirectory(FixturePath("data"));
            picker->selectFile(QStringLiteral("inner"));
            ClickOpen(picker);
            QVERIFY(picker->isVisible());
            QCOMPARE(Folder1042(picker), inner);
            ClickOpen(picker);
        }));
        QCOMPARE(QString::fromUtf8(verifyState().basePath), inner);
    }

    void theRootStaysTheRoot() {
        QVERIFY(Pick(1002, [](QFileDialog* picker) {
            picker->setDirectory(QStringLiteral("/"));
            QCOMPARE(Folder1042(picker), QStringLiteral("/"));
            ClickOpen(picker);
        }));
        QCOMPARE(QByteArray(verifyState().verifyPath), QByteArray("/"));
        QCOMPARE(TextOf(dialog_.get(), 1003), QStringLiteral("/"));
    }

    void aPlaceWithoutPathPicksNothing() {
        QVERIFY(Pick(1000, [](QFileDialog* picker) {
            picker->setDirectory(QString());  // "Computer": the list of drives, no folder
            QCOMPARE(Folder1042(picker), QString());
            ClickOpen(picker);
            QVERIFY(picker->isVisible());
            picker->reject();
        }));
        QCOMPARE(QString::fromUtf8(verifyState().basePath), QString::fromStdString(tree_->root()));
    }

    void cancellingChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void cancellingChangesNothing() {
        QFETCH(QString, how);
        dialog_->SetControlText(1019, "report of the last run\r\n");
        dialog_->SetControlText(1006, "5");
        dialog_->SetControlText(1029, "0:07");
        verifyState().totalErrors.store(0);
        dialog_->ShowFieldColours();
        QVERIFY(Pick(1000, [&](QFileDialog* picker) {
            picker->setDirectory(FixturePath("data"));
            picker->selectFile(QStringLiteral("a.bin"));
            if (how == "cancel") {
                picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            } else if (how == "escape") {
                QTest::keyClick(picker, Qt::Key_Escape);
            } else {
                picker->close();
            }
        }));
        QCOMPARE(QString::fromUtf8(verifyState().basePath), QString::fromStdString(tree_->root()));
        QCOMPARE(TextOf(dialog_.get(), 1001), QString::fromStdString(tree_->root()));
        // The last run's display stays until the next run.
        QCOMPARE(TextOf(dialog_.get(), 1019), QStringLiteral("report of the last run\n"));
        QCOMPARE(TextOf(dialog_.get(), 1006), QStringLiteral("5"));
        QCOMPARE(TextOf(dialog_.get(), 1029), QStringLiteral("0:07"));
        QCOMPARE(verifyState().totalErrors.load(), 0);
        verifyState().totalErrors.store(-1);
    }

    // Ctrl+L goes to field 1042, where a typed folder opens and a typed file is picked.
    void aLocationCanBeTyped() {
        QVERIFY(Pick(1000, [&](QFileDialog* picker) {
            QTRY_VERIFY_WITH_TIMEOUT(picker->isActiveWindow(), kPatienceMs);
            QTest::keyClick(picker, Qt::Key_L, Qt::ControlModifier);
            auto* location = ControlByNumber<QLineEdit>(picker, 1042);
            QVERIFY(location->hasFocus());
            QTest::keyClicks(location, FixturePath("data/inner"));
            QTest::keyClick(location, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(picker->directory().absolutePath(), FixturePath("data/inner"),
                                      kPatienceMs);
            QVERIFY(picker->isVisible());
            location->selectAll();
            QTest::keyClicks(location, QStringLiteral(" ") + FixturePath("data/a.bin"));
            QTest::keyClick(location, Qt::Key_Return);
        }));
        QCOMPARE(QString::fromUtf8(verifyState().basePath), FixturePath("data/a.bin"));
    }

    // The focus starts in the list; devices are listed with the files.
    void theListHasTheFocusAndShowsDevices() {
        QVERIFY(Pick(1002, [&](QFileDialog* picker) {
            QTRY_VERIFY_WITH_TIMEOUT(picker->isActiveWindow(), kPatienceMs);
            QVERIFY(qobject_cast<QAbstractItemView*>(picker->focusWidget()) != nullptr);
            picker->setDirectory(QStringLiteral("/dev"));
            auto* model = picker->findChild<QFileSystemModel*>();
            QTRY_VERIFY_WITH_TIMEOUT(model->index(QStringLiteral("/dev/null")).isValid() &&
                                         model->rowCount(model->index(QStringLiteral("/dev"))) > 0,
                                     kPatienceMs);
            QStringList names;
            const QModelIndex dev = model->index(QStringLiteral("/dev"));
            for (int row = 0; row < model->rowCount(dev); ++row)
                names << model->index(row, 0, dev).data().toString();
            QVERIFY2(names.contains(QStringLiteral("null")), qPrintable(names.join(' ')));
            picker->reject();
        }));
    }

    void aPathThatDoesNotFitChangesNothing() {
        // A folder the platform can name, holding a file whose path it cannot.
        std::string deep = "data";
        while (tree_->Path(deep).size() + 61 < kPathCapacity - 40) deep.append("/").append(60, 'd');
        const std::size_t room = kPathCapacity - 40 - tree_->Path(deep).size() - 1;
        deep.append("/").append(room, 'e');
        const std::string name(60, 'f');
        tree_->File(deep + "/" + name, "x");
        QString warning;
        QVERIFY(Pick(1002, [&](QFileDialog* picker) {
            picker->setDirectory(FixturePath(deep.c_str()));
            picker->selectFile(QString::fromStdString(name));
            OnNextModal dismiss(
                [&warning](QWidget* box) {
                    warning = qobject_cast<QMessageBox*>(box)->text();
                    QTest::keyClick(box, Qt::Key_Escape);
                },
                picker);
            ClickOpen(picker);
            QVERIFY(dismiss.fired());
            QVERIFY(picker->isVisible());
            picker->reject();
        }));
        QVERIFY(warning.contains(QStringLiteral("too long")));
        QCOMPARE(QString::fromUtf8(verifyState().verifyPath),
                 QString::fromStdString(tree_->root()));
    }

    // A Qt whose file dialog names its children otherwise: no lookup by name finds anything,
    // and the picker still picks, with no name kept across a change of folder.
    void picksWhenQtRenamesItsChildren_data() {
        QTest::addColumn<QString>("chosen");  // chosen in the last folder opened, or none
        QTest::addColumn<QString>("picked");
        QTest::newRow("the open folder") << ""
                                         << "data/inner";
        QTest::newRow("a file") << "a.bin"
                                << "data/a.bin";
    }
    void picksWhenQtRenamesItsChildren() {
        QFETCH(QString, chosen);
        QFETCH(QString, picked);
        FileDialogChildNames renamed;
        renamed.nameLabel = renamed.nameEdit = renamed.typeLabel = renamed.typeList =
            renamed.buttonBox = "renamedByQt";
        PathPickerDialog picker(dialog_.get(), QStringLiteral("Select Base Path"),
                                FixturePath("data"), renamed);
        picker.show();
        picker.selectFile(QStringLiteral("a.bin"));
        if (chosen.isEmpty()) picker.setDirectory(FixturePath("data/inner"));
        QCOMPARE(Folder1042(&picker), FixturePath(chosen.isEmpty() ? "data/inner" : "data"));
        ClickOpen(&picker);
        QCOMPARE(picker.pickedPath(), FixturePath(picked.toUtf8().constData()));
    }

    void trimmingTheTrailingSeparator_data() {
        QTest::addColumn<QByteArray>("picked");
        QTest::addColumn<QByteArray>("trimmed");
        QTest::newRow("root") << QByteArray("/") << QByteArray("/");
        QTest::newRow("folder") << QByteArray("/media/disc/") << QByteArray("/media/disc");
        QTest::newRow("only one removed") << QByteArray("/data//") << QByteArray("/data/");
        QTest::newRow("none") << QByteArray("/data/a.bin") << QByteArray("/data/a.bin");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }
    void trimmingTheTrailingSeparator() {
        QFETCH(QByteArray, picked);
        QFETCH(QByteArray, trimmed);
        char path[kPathCapacity];
        std::strcpy(path, picked.constData());
        dialog::TrimTrailingSeparator(path);
        QCOMPARE(QByteArray(path), trimmed);
    }

    void cleanup() {
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        dialog_.reset();
        tree_.reset();
    }
};

QORIN_UI_TEST_MAIN(PathPickerTest)
#include "path_picker_test.moc"
