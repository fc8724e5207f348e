// The program as a process: it refuses to start without a display or with one it cannot reach,
// and closing its dialog during a run stores the paths and ends the process cleanly while the
// worker still reads.
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include "temp_tree.h"
#include "ui_test_support.h"

class ProgramTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutDisplayItSaysSoAndExits() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromUtf8(name));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QORIN_PROGRAM), QStringList{});
        QVERIFY(program.waitForFinished(kPatienceMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString message = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(message.count(QLatin1Char('\n')), 1);
        QVERIFY(message.contains(QStringLiteral("graphical display")));
        QVERIFY(message.contains(QStringLiteral("qorin-verify BASE VERIFY")));
    }

    void withADisplayThatCannotBeReachedItSaysSoAndExits() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromUtf8(name));
        }
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":54321"));  // no server
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QORIN_PROGRAM), QStringList{});
        QVERIFY(program.waitForFinished(kPatienceMs));
        const QString message = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // not aborted
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(message.contains(QStringLiteral("cannot reach the graphical display ':54321'")),
                 qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("qorin-verify BASE VERIFY")));
    }

    void closingDuringRunStoresThePathsAndExitsCleanly() {
        TempTree base;
        TempTree verify;
        for (TempTree* tree : {&base, &verify}) {
            for (int i = 0; i < 5; ++i)
                tree->PatternFile(std::string("f").append(std::to_string(i)).append(".bin"),
                                  200000);
        }
        QProcess child;
        child.start(QStringLiteral(QORIN_CLOSE_CHILD),
                    {QString::fromStdString(base.root()), QString::fromStdString(verify.root())});
        QVERIFY(child.waitForFinished(kPatienceMs));
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("Sanitizer"), errors.constData());

        QSettings stored(qEnvironmentVariable("XDG_CONFIG_HOME") +
                             QStringLiteral("/Halvik Software/close_during_run_child.conf"),
                         QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Qorin/F1")).toString(),
                 QString::fromStdString(base.root()));
        QCOMPARE(stored.value(QStringLiteral("Qorin/F2")).toString(),
                 QString::fromStdString(verify.root()));
    }
};

QORIN_UI_TEST_MAIN(ProgramTest)
#include "program_test.moc"
