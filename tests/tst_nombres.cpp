// SPDX-License-Identifier: GPL-3.0-or-later

// The real program's --connect with a name, run in a network and mount
// namespace of the test's own: only a loopback interface, and resolver files
// that the test writes over the system's (bind mounts seen only there). The
// name server is a UDP socket on 127.0.0.1 there that reads the questions and
// never answers. Nothing leaves the machine. Needs root; skipped without.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Run by sh as the first process of the namespaces: brings loopback up,
// lays the test's resolver files over the system's, starts the silent name
// server (what it reads goes to stdout, for the test to see the question
// come) and, once it listens, runs the program.
const char *const guion = R"(set -e
ip link set lo up
mount --bind "$1/resolv.conf" /etc/resolv.conf
mount --bind "$1/nsswitch.conf" /etc/nsswitch.conf
socat -u UDP-RECV:53,bind=127.0.0.1 STDOUT &
i=0
until grep -q ' 0100007F:0035 ' /proc/net/udp; do
    i=$((i + 1)); [ "$i" -lt 200 ] || exit 97
    sleep 0.05
done
shift
"$@"
)";

// The process named `nombre` among the descendants of `raiz`; 0 if none.
pid_t descendiente(pid_t raiz, const QByteArray &nombre)
{
    QHash<pid_t, pid_t> padres;
    QList<pid_t> candidatos;
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entrada : entradas) {
        bool esPid = false;
        const pid_t pid = entrada.toInt(&esPid);
        if (!esPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and brackets.
        const QByteArray linea = stat.readAll();
        const qsizetype abre = linea.indexOf('('), cierra = linea.lastIndexOf(')');
        if (abre < 0 || cierra < abre)
            continue;
        const QList<QByteArray> resto = linea.mid(cierra + 2).split(' ');
        if (resto.size() < 2)
            continue;
        padres[pid] = resto.at(1).toInt();
        if (linea.mid(abre + 1, cierra - abre - 1) == nombre)
            candidatos << pid;
    }
    for (pid_t pid : candidatos)
        for (pid_t antecesor = padres.value(pid); antecesor > 1; antecesor = padres.value(antecesor))
            if (antecesor == raiz)
                return pid;
    return 0;
}

} // namespace

class PruebaNombres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("a network namespace of the test's own needs root");
        for (const QString orden : {"unshare", "ip", "socat", "mount"})
            if (QStandardPaths::findExecutable(orden).isEmpty()
                && QStandardPaths::findExecutable(orden, {"/usr/sbin", "/sbin"}).isEmpty())
                QSKIP(qPrintable(orden + QStringLiteral(" is not installed")));
    }

    // What the program says, and that a signal to end it ends it at once:
    // at its error box, or in the middle of a lookup that a silent name
    // server would keep for half a minute. (Closing the window takes the
    // same road as the signal.)
    void elNombre_data()
    {
        QTest::addColumn<QString>("nsswitch");
        QTest::addColumn<int>("espera"); // the resolver's timeout, s
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("codigo");
        QTest::newRow("a name server that never answers")
            << "files dns" << 1 << "No se pudo buscar el equipo some.name: el servidor de nombres no contestó" << 1;
        QTest::newRow("a name that no computer has")
            << "files" << 1 << "No se encontró el equipo some.name: ningún equipo de la red tiene ese nombre" << 1;
        QTest::newRow("a signal while the name server is silent") << "files dns" << 30 << "" << 128 + SIGTERM;
    }

    void elNombre()
    {
        QFETCH(QString, nsswitch);
        QFETCH(int, espera);
        QFETCH(QString, mensaje);
        QFETCH(int, codigo);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto escribir = [&](const QString &nombre, const QString &texto) {
            QFile archivo(dir.filePath(nombre));
            return archivo.open(QIODevice::WriteOnly) && archivo.write(texto.toUtf8()) == texto.toUtf8().size();
        };
        QVERIFY(escribir(QStringLiteral("resolv.conf"),
                         QStringLiteral("nameserver 127.0.0.1\noptions timeout:%1 attempts:1\n").arg(espera)));
        QVERIFY(escribir(QStringLiteral("nsswitch.conf"), QStringLiteral("hosts: %1\n").arg(nsswitch)));

        QProcess programa;
        auto terminarAlSalir = qScopeGuard([&] {
            programa.kill(); // and with it, everything in its namespaces
            programa.waitForFinished(2000);
        });
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        programa.setProcessEnvironment(entorno);
        programa.start(QStringLiteral("unshare"),
                       {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--pid"),
                        QStringLiteral("--fork"), QStringLiteral("--kill-child"), QStringLiteral("--mount-proc"),
                        QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(guion), QStringLiteral("sh"),
                        dir.path(), QStringLiteral(SERPIENTES_EJECUTABLE), QStringLiteral("--connect"),
                        QStringLiteral("some.name")});
        QVERIFY(programa.waitForStarted(5000));

        QString texto;
        QByteArray preguntas;
        const bool preguntaVista = nsswitch.contains(QLatin1String("dns"));
        (void)QTest::qWaitFor(
            [&] {
                texto += QString::fromUtf8(programa.readAllStandardError());
                preguntas += programa.readAllStandardOutput();
                if (programa.state() != QProcess::Running)
                    return true;
                // The question as it travels: "some" and "name", each after its length.
                if (preguntaVista && !preguntas.contains("\x04some\x04name"))
                    return false;
                return mensaje.isEmpty() || texto.contains(mensaje);
            },
            15000);
        QVERIFY2(programa.state() == QProcess::Running, qPrintable(texto));
        if (preguntaVista)
            QVERIFY(preguntas.contains("\x04some\x04name"));
        if (!mensaje.isEmpty()) {
            QVERIFY2(texto.contains(QStringLiteral("serpientes: ") + mensaje), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("La partida no puede empezar.")), qPrintable(texto));
        } else {
            QVERIFY2(!texto.contains(QStringLiteral("serpientes: ")), qPrintable(texto)); // still looking it up
        }
        if (mensaje.contains(QLatin1String("contestó")))
            QVERIFY2(!texto.contains(QStringLiteral("ningún equipo")), qPrintable(texto));

        const pid_t juego = descendiente(pid_t(programa.processId()), "serpientes");
        QVERIFY(juego > 0);
        QElapsedTimer reloj;
        reloj.start();
        QCOMPARE(::kill(juego, SIGTERM), 0);
        // Well before the name server's half minute.
        QVERIFY2(programa.waitForFinished(5000), qPrintable(texto));
        qInfo("ended %lld ms after the signal", qlonglong(reloj.elapsed()));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), codigo);
    }
};

QTEST_MAIN(PruebaNombres)
#include "tst_nombres.moc"
