// The serial link over real pseudo-terminals: the program's end opens the
// device, the test holds the far end.

#include "apoyo/pseudoterminal.h"
#include "link/enlaceserie.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <termios.h>

namespace {

// The link as the game configures it, open on `dispositivo`.
std::unique_ptr<EnlaceSerie> enlaceAbierto(const QString &dispositivo)
{
    auto enlace = std::make_unique<EnlaceSerie>();
    enlace->setDispositivoPuerto1(dispositivo);
    enlace->setCommPort(1);
    enlace->setInBufferSize(1024);
    enlace->setInputLen(0);
    enlace->setSettings(QStringLiteral("9600,n,8,1"));
    enlace->setRThreshold(1);
    enlace->setSThreshold(1);
    enlace->setHandshaking(0);
    enlace->setDTREnable(false);
    enlace->setNullDiscard(false);
    enlace->setPortOpen(true);
    return enlace;
}

} // namespace

class PruebaEnlace : public QObject
{
    Q_OBJECT

private slots:
    void ajustesDeTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<int>("baudios");
        QTest::newRow("the game's") << "9600,n,8,1" << true << 9600;
        QTest::newRow("upper case, even, 7, 2") << "19200,E,7,2" << true << 19200;
        QTest::newRow("one and a half stop bits") << "1200,o,5,1.5" << true << 1200;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("three fields") << "9600,n,8" << false << 0;
        QTest::newRow("five fields") << "9600,n,8,1,x" << false << 0;
        QTest::newRow("baud not a number") << "fast,n,8,1" << false << 0;
        QTest::newRow("zero baud") << "0,n,8,1" << false << 0;
        QTest::newRow("unknown parity") << "9600,q,8,1" << false << 0;
        QTest::newRow("nine data bits") << "9600,n,9,1" << false << 0;
        QTest::newRow("three stop bits") << "9600,n,8,3" << false << 0;
    }

    void ajustesDeTexto()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(int, baudios);
        const auto ajustes = leerAjustes(texto);
        QCOMPARE(ajustes.has_value(), valido);
        if (valido)
            QCOMPARE(ajustes->baudios, baudios);
        EnlaceSerie enlace;
        if (!valido)
            QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, enlace.setSettings(texto));
    }

    void elPuerto1EsElPrimerPuertoDelSistema()
    {
        EnlaceSerie enlace;
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyS0"));
        enlace.setDispositivoPuerto1(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyUSB0"));
        enlace.setCommPort(2);
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyS1"));
    }

    void losAjustesLleganAlPuerto()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        QVERIFY(enlace->PortOpen());
        QCOMPARE(enlace->Settings(), QStringLiteral("9600,n,8,1"));
        QCOMPARE(enlace->InBufferSize(), qint16(1024));
        QCOMPARE(enlace->puertoSerie().readBufferSize(), qint64(1024));

        // What the line itself was set to, read from the device.
        termios linea{};
        QCOMPARE(tcgetattr(pty.maestro(), &linea), 0);
        QCOMPARE(cfgetospeed(&linea), speed_t(B9600));
        QCOMPARE(cfgetispeed(&linea), speed_t(B9600));
        QCOMPARE(linea.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(linea.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(linea.c_iflag & (IXON | IXOFF), tcflag_t(0));
    }

    void laSalidaLlegaIntacta()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        const QString texto = QStringLiteral(" 5") + QChar(0) + QChar(0xff) + QStringLiteral("x");
        enlace->setOutput(texto);
        QCOMPARE(pty.leerHasta(5), QByteArray(" 5\0\xffx", 5));
    }

    void laEntradaDevuelveTodoLoQueEspera()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        QSignalSpy avisos(enlace.get(), &EnlaceSerie::OnComm);
        pty.escribir(QByteArray(" 3\0 4", 5));
        QVERIFY(QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 5; }, 2000));
        QCOMPARE(avisos.count(), 1); // one event until the text is read
        QCOMPARE(enlace->Input(), QString(QStringLiteral(" 3") + QChar(0) + QStringLiteral(" 4")));
        QCOMPARE(enlace->Input(), QString());

        pty.escribir(" 6");
        QVERIFY(QTest::qWaitFor([&] { return avisos.count() == 2; }, 2000));
        QCOMPARE(enlace->Input(), QStringLiteral(" 6"));
    }

    void nullDiscardQuitaLosNul()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        enlace->setNullDiscard(true);
        QSignalSpy avisos(enlace.get(), &EnlaceSerie::OnComm);
        pty.escribir(QByteArray("\0 2", 3));
        QVERIFY(avisos.wait(2000));
        QVERIFY(QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 3; }, 2000));
        QCOMPARE(enlace->Input(), QStringLiteral(" 2"));
    }

    void unEnvioAvisaCuandoTermina()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        QSignalSpy avisos(enlace.get(), &EnlaceSerie::OnComm);
        enlace->setOutput(QStringLiteral(" 4"));
        QCOMPARE(avisos.count(), 0); // never inside the call that sent
        QVERIFY(avisos.wait(2000));
        QCOMPARE(avisos.count(), 1);
        QCOMPARE(enlace->Input(), QString());
    }

    void sinUmbralesNoHayEventos()
    {
        Pseudoterminal pty;
        const auto enlace = enlaceAbierto(pty.dispositivo());
        enlace->setRThreshold(0);
        enlace->setSThreshold(0);
        QSignalSpy avisos(enlace.get(), &EnlaceSerie::OnComm);
        enlace->setOutput(QStringLiteral(" 1"));
        pty.escribir(" 2");
        QVERIFY(QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 2; }, 2000));
        QTest::qWait(20);
        QCOMPARE(avisos.count(), 0);
    }

    void abrirUnDispositivoQueNoExiste()
    {
        EnlaceSerie enlace;
        enlace.setDispositivoPuerto1(QStringLiteral("/dev/no-such-serial-port"));
        try {
            enlace.setPortOpen(true);
            QFAIL("the port opened");
        } catch (const ErrorPuerto &error) {
            QCOMPARE(error.dispositivo, QStringLiteral("/dev/no-such-serial-port"));
            QCOMPARE(error.codigo, QSerialPort::DeviceNotFoundError);
            QVERIFY(!error.razon.isEmpty());
        }
        QVERIFY(!enlace.PortOpen());
    }

    void elOtroExtremoDesaparece()
    {
        auto pty = std::make_unique<Pseudoterminal>();
        const auto enlace = enlaceAbierto(pty->dispositivo());
        QSignalSpy fallos(enlace.get(), &EnlaceSerie::falloEnlace);
        pty.reset();
        QVERIFY(fallos.wait(2000));
        QCOMPARE(fallos.count(), 1);
        QVERIFY(!enlace->PortOpen());
    }
};

QTEST_GUILESS_MAIN(PruebaEnlace)
#include "tst_enlace.moc"
