// SPDX-License-Identifier: GPL-3.0-or-later

// The game across the internet on one computer: the module loaded as the
// program loads it, ICE on the loopback address alone (no server, no
// router asked), the codes handed over by the test as the players would.
// Two windows of this process play over it; two real programs find each
// other through their terminals; a program without GLib's loop refuses.

#include "apoyo/lado.h"
#include "apoyo/programa.h"
#include "link/transporteinternet.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {

constexpr int espera = 20000; // ms: far beyond what loopback takes

AjustesIce soloEsteEquipo()
{
    AjustesIce ajustes;
    ajustes.soloLocal = true;
    ajustes.upnp = false;
    return ajustes;
}

// A window whose link goes across the internet, in role `papel`; the
// transport it gets is left in `transporte`.
OpcionesVentana porInternet(FabricaInternet::Papel papel, TransporteInternet *&transporte)
{
    OpcionesVentana opciones;
    opciones.transporte = [papel, &transporte]() -> std::unique_ptr<Transporte> {
        std::unique_ptr<TransporteInternet> nuevo
            = cargarModuloInternet({QStringLiteral(SERPIENTES_CARPETA_MODULO)}).crear(papel, soloEsteEquipo());
        transporte = nuevo.get();
        return nuevo;
    };
    return opciones;
}

// The first line a program writes on stdout, within `espera`.
QByteArray primeraLinea(QProcess &programa)
{
    (void)QTest::qWaitFor([&] { return programa.canReadLine(); }, espera);
    return programa.readLine();
}

QString stderrHasta(QProcess &programa, QString &texto, const QString &hasta)
{
    (void)QTest::qWaitFor(
        [&] {
            texto += QString::fromUtf8(programa.readAllStandardError());
            return texto.contains(hasta);
        },
        espera);
    return texto;
}

} // namespace

class PruebaInternet : public QObject
{
    Q_OBJECT

private slots:
    // Two windows, one inviting and one joining. A mistyped answer and its
    // own invitation pasted back are refused with their reasons, and the
    // invitation still waits for the right answer; once it came, the same
    // answer pasted again is told the invitation is used. Then the rolls of
    // the turn order cross both ways, and the game starts.
    void dosVentanasPorCodigos()
    {
        TransporteInternet *invita = nullptr, *seUne = nullptr;
        Lado a(porInternet(FabricaInternet::Papel::Invita, invita));
        Lado b(porInternet(FabricaInternet::Papel::SeUne, seUne));
        QVERIFY(invita && seUne);
        QStringList rechazos;
        connect(invita, &TransporteInternet::codigoRechazado, this, [&](const QString &razon) { rechazos << razon; });
        QString invitacion, respuesta;
        connect(invita, &TransporteInternet::codigoPropio, this, [&](const QString &codigo) { invitacion = codigo; });
        connect(seUne, &TransporteInternet::codigoPropio, this, [&](const QString &codigo) { respuesta = codigo; });

        QVERIFY(QTest::qWaitFor([&] { return !invitacion.isEmpty(); }, espera));
        seUne->codigoDelOtro(invitacion);
        QVERIFY(QTest::qWaitFor([&] { return !respuesta.isEmpty(); }, espera));
        QVERIFY(respuesta != invitacion);

        QString malCopiada = respuesta;
        malCopiada[20] = malCopiada[20] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        invita->codigoDelOtro(malCopiada);
        invita->codigoDelOtro(invitacion);
        QCOMPARE(rechazos.size(), 2);
        QVERIFY2(rechazos[0].contains(QStringLiteral("mal copiado")), qPrintable(rechazos[0]));
        QVERIFY2(rechazos[1].contains(QStringLiteral("no una respuesta")), qPrintable(rechazos[1]));

        invita->codigoDelOtro(respuesta);
        invita->codigoDelOtro(respuesta);
        QCOMPARE(rechazos.size(), 3);
        QVERIFY2(rechazos[2].contains(QStringLiteral("ya se usó")), qPrintable(rechazos[2]));

        QVERIFY(QTest::qWaitFor([&] { return invita->conectado() && seUne->conectado(); }, espera));
        for (Lado *lado : {&a, &b})
            QVERIFY2((*lado)->StatusBar1->currentMessage().startsWith(QStringLiteral("Conectado con 127.0.0.1")),
                     qPrintable((*lado)->StatusBar1->currentMessage()));

        a.tiradas = {5};
        b.tiradas = {3};
        a->cmdturno->click();
        QVERIFY(QTest::qWaitFor([&] { return b->lblRecibe->text() == QLatin1String(" 5"); }, espera));
        b->cmdturno->click();
        QVERIFY(QTest::qWaitFor([&] { return a->Label2->text() == QLatin1String("Comienza la Ficha1"); }, espera));
        QCOMPARE(b->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        QCOMPARE(a.codigoFin, -1);
        QCOMPARE(b.codigoFin, -1);
    }

    // The real program, as a terminal player runs it: the invitation on one
    // program's stdout goes to the other's stdin, the answer back; both
    // find the path.
    void dosProgramasPorSuTerminal()
    {
        QProcess invita, seUne;
        auto terminar = qScopeGuard([&] {
            for (QProcess *programa : {&invita, &seUne}) {
                programa->kill();
                programa->waitForFinished(5000);
            }
        });
        arrancar(invita, QStringLiteral(SERPIENTES_EJECUTABLE),
                 {QStringLiteral("--invite"), QStringLiteral("--loopback-only")});
        arrancar(seUne, QStringLiteral(SERPIENTES_EJECUTABLE),
                 {QStringLiteral("--join"), QStringLiteral("--loopback-only")});
        const QByteArray invitacion = primeraLinea(invita);
        QVERIFY2(invitacion.endsWith('\n') && invitacion.size() > 50, invitacion.constData());
        seUne.write(invitacion);
        const QByteArray respuesta = primeraLinea(seUne);
        QVERIFY2(respuesta.endsWith('\n') && respuesta.size() > 50, respuesta.constData());
        invita.write(respuesta);
        for (QProcess *programa : {&invita, &seUne}) {
            QString dicho;
            stderrHasta(*programa, dicho, QStringLiteral("Conectado con 127.0.0.1"));
            QVERIFY2(dicho.contains(QStringLiteral("Buscando un camino hasta el otro equipo…"))
                         && dicho.contains(QStringLiteral("Conectado con 127.0.0.1")),
                     qPrintable(dicho));
            QCOMPARE(programa->state(), QProcess::Running);
        }
    }

    // A code that cannot be used is told, and another may be pasted; once
    // standard input ends with no invitation, the program says so and ends
    // instead of waiting.
    void codigoMaloPorTerminal()
    {
        QProcess seUne;
        auto terminar = qScopeGuard([&] {
            seUne.kill();
            seUne.waitForFinished(5000);
        });
        arrancar(seUne, QStringLiteral(SERPIENTES_EJECUTABLE),
                 {QStringLiteral("--join"), QStringLiteral("--loopback-only")});
        seUne.write("0123456789ABCDEFGHJK\n");
        seUne.closeWriteChannel();
        QString dicho;
        stderrHasta(seUne, dicho, QStringLiteral("La partida no puede empezar."));
        QVERIFY2(dicho.contains(QStringLiteral("incompleto")), qPrintable(dicho));
        QVERIFY2(dicho.contains(QStringLiteral("no llegó la invitación del otro jugador")), qPrintable(dicho));
        QCOMPARE(seUne.readAllStandardOutput(), QByteArray()); // no answer to an invitation it never had
    }

    // Where Qt runs without GLib's event loop, nothing would run libnice:
    // the program says why and ends at once, before any window.
    void sinElBucleDeGlib()
    {
        QProcess programa;
        qputenv("QT_NO_GLIB", "1"); // the program's environment is this one's
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--invite")});
        qunsetenv("QT_NO_GLIB");
        QVERIFY(programa.waitForFinished(espera));
        QCOMPARE(programa.exitCode(), 1);
        const QString dicho = QString::fromUtf8(programa.readAllStandardError());
        QVERIFY2(dicho.contains(QStringLiteral("bucle de eventos de GLib"))
                     && dicho.contains(QStringLiteral("QT_NO_GLIB")),
                 qPrintable(dicho));
        QCOMPARE(programa.readAllStandardOutput(), QByteArray());
    }
};

QTEST_MAIN(PruebaInternet)
#include "tst_internet.moc"
