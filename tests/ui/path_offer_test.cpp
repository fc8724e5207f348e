// Paths dropped on a path field, pasted into one with Ctrl+V or its menu's Paste, or typed
// into it: taken as a pick takes them, through the same checks, with the last run's display
// kept until the next run; refused while a run is in progress.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

char* TargetOf(int field) {
    return field == 1001 ? verifyState().basePath : verifyState().verifyPath;
}

// How a path is offered: dropped as the URL a file manager drags, dropped as text, pasted as
// the URL a file manager copies, or pasted as text.
enum class Way { DropUrl, DropText, PasteUrl, PasteText };

QMimeData* MimeOf(Way way, const QString& path) {
    auto* data = new QMimeData;
    if (way == Way::DropUrl || way == Way::PasteUrl) {
        data->setUrls({QUrl::fromLocalFile(path)});
    } else {
        data->setText(path);
    }
    return data;
}

// Drags `data` over the field and drops it there; true when the field took the drop.
bool Drop(QWidget* field, QMimeData* data) {
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    return drop.isAccepted();
}

void Paste(QWidget* field, QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Offers `path` to `field` in `way`; returns the text of any message box it showed.
QString Offer(QWidget* field, Way way, const QString& path) {
    QString message;
    OnNextModal dismiss([&message](QWidget* box) {
        message = qobject_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QMimeData* data = MimeOf(way, path);
    if (way == Way::DropUrl || way == Way::DropText) {
        Drop(field, data);
        delete data;
    } else {
        Paste(field, data);  // the clipboard owns it
    }
    return message;
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class PathOfferTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<CMainDlg> dialog_;

    QString FixturePath(const std::string& relative) const {
        return QString::fromStdString(tree_->Path(relative));
    }
    QString Root() const { return QString::fromStdString(tree_->root()); }

    // The display of a finished run, which taking a path keeps.
    void ShowALastRun() {
        dialog_->SetControlText(1019, "report of the last run\r\n");
        dialog_->SetControlText(1006, "5");
        verifyState().totalErrors.store(0);
    }
    bool LastRunKept() const {
        return TextOf(dialog_.get(), 1019) == QStringLiteral("report of the last run\n") &&
               TextOf(dialog_.get(), 1006) == QStringLiteral("5") &&
               verifyState().totalErrors.load() == 0;
    }

    // Types `text` over the field's text and presses Enter; the text of any message it showed.
    QString TypeAndEnter(int number, const QString& text) {
        auto* field = ControlByNumber<QLineEdit>(dialog_.get(), number);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QString message;
        OnNextModal dismiss([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QTest::keyClick(field, Qt::Key_Return);
        return message;
    }

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
        tree_ = std::make_unique<TempTree>();
        tree_->File("data/a.bin", "a");
        tree_->Folder("data/inner");
        dialog_ = OpenMainDialog();
        SetPaths(tree_->root().c_str(), tree_->root().c_str());
    }

    void takenAsAPick_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("offered");  // relative to the fixture; "/" is the root
        QTest::addColumn<QString>("taken");
        QTest::newRow("drop a folder on Base") << 1001 << Way::DropUrl << "data/inner"
                                               << "data/inner";
        QTest::newRow("drop a file on Verify") << 1003 << Way::DropUrl << "data/a.bin"
                                               << "data/a.bin";
        QTest::newRow("drop a path as text") << 1001 << Way::DropText << "data/a.bin"
                                             << "data/a.bin";
        QTest::newRow("paste a copied file") << 1003 << Way::PasteUrl << "data/a.bin"
                                             << "data/a.bin";
        QTest::newRow("paste a path as text") << 1001 << Way::PasteText << "data"
                                              << "data";
        QTest::newRow("one trailing separator goes") << 1001 << Way::PasteText << "data/"
                                                     << "data";
        QTest::newRow("the root stays the root") << 1003 << Way::DropUrl << "/"
                                                 << "/";
        QTest::newRow("spaces around a pasted path go") << 1003 << Way::PasteText << " data/a.bin  "
                                                        << "data/a.bin";
    }
    void takenAsAPick() {
        QFETCH(int, field);
        QFETCH(Way, way);
        QFETCH(QString, offered);
        QFETCH(QString, taken);
        auto resolve = [this](const QString& relative) {
            if (relative == "/") return relative;
            const QString path = relative.trimmed();
            return relative.left(relative.indexOf(path)) + FixturePath(path.toStdString()) +
                   relative.mid(relative.indexOf(path) + path.size());
        };
        ShowALastRun();
        QCOMPARE(Offer(ControlByNumber(dialog_.get(), field), way, resolve(offered)), QString());
        QCOMPARE(QString::fromUtf8(TargetOf(field)), resolve(taken));
        QCOMPARE(TextOf(dialog_.get(), field), resolve(taken));
        QVERIFY(LastRunKept());
        const int other = field == 1001 ? 1003 : 1001;
        QCOMPARE(QString::fromUtf8(TargetOf(other)), Root());
    }

    void refusedWithAMessage_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("offered");  // "@long" for a path that does not fit
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing there") << Way::DropUrl << "gone"
                                       << "can be opened";
        QTest::newRow("too long") << Way::DropUrl << "@long"
                                  << "too long";
        QTest::newRow("a relative path") << Way::PasteText << "data"
                                         << "no path";
        QTest::newRow("two lines") << Way::PasteText << "a\nb"
                                   << "no path";
    }
    void refusedWithAMessage() {
        QFETCH(Way, way);
        QFETCH(QString, offered);
        QFETCH(QString, message);
        QString path = offered;
        if (offered == "@long") {
            std::string deep = "data";
            while (tree_->Path(deep).size() < kPathCapacity) deep += "/" + std::string(60, 'd');
            tree_->Folder(deep);
            path = FixturePath(deep);
        } else if (offered == "gone") {
            path = FixturePath("gone");
        }
        const QString shown = Offer(ControlByNumber(dialog_.get(), 1003), way, path);
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QCOMPARE(QString::fromUtf8(verifyState().verifyPath), Root());
        QCOMPARE(TextOf(dialog_.get(), 1003), Root());
    }

    void aDragOfSeveralItemsIsNotTaken() {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(FixturePath("data/a.bin")),
                       QUrl::fromLocalFile(FixturePath("data/inner"))});
        QVERIFY(!Drop(ControlByNumber(dialog_.get(), 1001), data));
        data->setUrls({QUrl(QStringLiteral("https://example.org/a.bin"))});
        QVERIFY(!Drop(ControlByNumber(dialog_.get(), 1001), data));
        delete data;
        QCOMPARE(QString::fromUtf8(verifyState().basePath), Root());
    }

    void nothingChangesDuringARun() {
        TempTree base;
        TempTree verify;
        for (TempTree* tree : {&base, &verify}) tree->PatternFile("big.bin", 100000);
        SetPaths(base.root().c_str(), verify.root().c_str());
        HoldWorkerWhen([] { return verifyState().comparingFiles.load() == 1; });
        ControlByNumber<QPushButton>(dialog_.get(), 1004)->click();
        QTRY_VERIFY_WITH_TIMEOUT(WorkerHeld(), kPatienceMs);
        auto* data = MimeOf(Way::DropUrl, FixturePath("data"));
        const bool dropped = Drop(ControlByNumber(dialog_.get(), 1001), data);
        delete data;
        const QString message =
            Offer(ControlByNumber(dialog_.get(), 1003), Way::PasteText, FixturePath("data"));
        ReleaseWorker();
        QVERIFY(WaitForRunEnd(dialog_.get()));
        QVERIFY(!dropped);
        QCOMPARE(message, QString());
        QCOMPARE(QByteArray(verifyState().basePath), QByteArray(base.root().c_str()));
        QCOMPARE(QByteArray(verifyState().verifyPath), QByteArray(verify.root().c_str()));
        QVERIFY(TextOf(dialog_.get(), 1019).contains(QStringLiteral("VERIFICATION COMPLETE")));
    }

    void aTypedPathIsTakenOnEnter() {
        ShowALastRun();
        QCOMPARE(TypeAndEnter(
                     1001, QStringLiteral("  ") + FixturePath("data/inner/") + QStringLiteral(" ")),
                 QString());
        QCOMPARE(QString::fromUtf8(verifyState().basePath), FixturePath("data/inner"));
        QCOMPARE(TextOf(dialog_.get(), 1001), FixturePath("data/inner"));
        QVERIFY(dialog_->isVisible());
        QVERIFY(LastRunKept());

        // Refused with the message of a refused drop; the typed text stays to be mended.
        const QString message = TypeAndEnter(1003, FixturePath("gone"));
        QVERIFY2(message.contains(QStringLiteral("can be opened")), qPrintable(message));
        QCOMPARE(QString::fromUtf8(verifyState().verifyPath), Root());
        QCOMPARE(TextOf(dialog_.get(), 1003), FixturePath("gone"));
    }

    void aTypedPathIsTakenWhenTheFocusLeaves() {
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        auto* field = ControlByNumber<QLineEdit>(dialog_.get(), 1003);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, FixturePath("data"));
        ControlByNumber(dialog_.get(), 1001)->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(verifyState().verifyPath), FixturePath("data"),
                                  kPatienceMs);
    }

    // VERIFY DATA takes the typed paths first; one that is refused starts no run.
    void verifyDataTakesTheTypedPaths() {
        auto* base = ControlByNumber<QLineEdit>(dialog_.get(), 1001);
        auto* verify = ControlByNumber<QLineEdit>(dialog_.get(), 1003);
        base->setText(FixturePath("data"));
        verify->setText(FixturePath("gone"));
        QString message;
        {
            OnNextModal dismiss([&message](QWidget* box) {
                message = qobject_cast<QMessageBox*>(box)->text();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            ControlByNumber<QPushButton>(dialog_.get(), 1004)->click();
        }
        QVERIFY2(message.contains(QStringLiteral("can be opened")), qPrintable(message));
        QCOMPARE(verifyState().running.load(), 0);
        QVERIFY(TextOf(dialog_.get(), 1019).isEmpty());

        verify->setText(FixturePath("data"));
        ControlByNumber<QPushButton>(dialog_.get(), 1004)->click();
        QVERIFY(WaitForRunEnd(dialog_.get()));
        QCOMPARE(QString::fromUtf8(verifyState().basePath), FixturePath("data"));
        QCOMPARE(QString::fromUtf8(verifyState().verifyPath), FixturePath("data"));
        QVERIFY(TextOf(dialog_.get(), 1019).contains(QStringLiteral("VERIFICATION COMPLETE")));
    }

    // The field's menu offers Paste, which takes the clipboard's path as Ctrl+V does.
    void theMenuOfAPathFieldPastesAPath() {
        auto* field = ControlByNumber<QLineEdit>(dialog_.get(), 1001);
        QGuiApplication::clipboard()->setMimeData(MimeOf(Way::PasteUrl, FixturePath("data/a.bin")));
        bool pasted = false;
        QTimer::singleShot(0, this, [&] {
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(shown);
                if (menu == nullptr || !menu->isVisible()) continue;
                for (QAction* action : menu->actions()) {
                    if (action->text().startsWith(QStringLiteral("&Paste")) &&
                        action->isEnabled()) {
                        action->trigger();
                        pasted = true;
                    }
                }
                menu->close();
            }
        });
        QContextMenuEvent open(QContextMenuEvent::Keyboard, field->rect().center(),
                               field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &open);
        QTRY_VERIFY_WITH_TIMEOUT(pasted, kPatienceMs);
        QCOMPARE(QString::fromUtf8(verifyState().basePath), FixturePath("data/a.bin"));
        QCOMPARE(TextOf(dialog_.get(), 1001), FixturePath("data/a.bin"));
    }

    void cleanup() {
        ReleaseWorker();
        QTRY_COMPARE_WITH_TIMEOUT(verifyState().running.load(), 0, kPatienceMs);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        dialog_.reset();
        tree_.reset();
    }
};

QORIN_UI_TEST_MAIN(PathOfferTest)
#include "path_offer_test.moc"
