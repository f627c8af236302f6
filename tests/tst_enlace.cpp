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
    // Every value of a settings text is read, and a malformed text is no
    // settings at all (setting it is a run-time error).
    void ajustesDeTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<int>("baudios");
        QTest::addColumn<QSerialPort::Parity>("paridad");
        QTest::addColumn<QSerialPort::DataBits>("bitsDatos");
        QTest::addColumn<QSerialPort::StopBits>("bitsParada");
        const auto valido = [](const char *nombre, const char *texto, int baudios, QSerialPort::Parity paridad,
                               QSerialPort::DataBits bitsDatos, QSerialPort::StopBits bitsParada) {
            QTest::newRow(nombre) << QString::fromLatin1(texto) << true << baudios << paridad << bitsDatos
                                  << bitsParada;
        };
        const auto malformado = [](const char *nombre, const char *texto) {
            QTest::newRow(nombre) << QString::fromLatin1(texto) << false << 0 << QSerialPort::NoParity
                                  << QSerialPort::Data8 << QSerialPort::OneStop;
        };
        valido("the game's", "9600,n,8,1", 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop);
        valido("even, 7, 2", "19200,e,7,2", 19200, QSerialPort::EvenParity, QSerialPort::Data7,
               QSerialPort::TwoStop);
        valido("odd, 5, one and a half", "1200,o,5,1.5", 1200, QSerialPort::OddParity, QSerialPort::Data5,
               QSerialPort::OneAndHalfStop);
        valido("mark, 6", "300,m,6,1", 300, QSerialPort::MarkParity, QSerialPort::Data6, QSerialPort::OneStop);
        valido("space", "110,s,8,2", 110, QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::TwoStop);
        valido("upper case letters", "2400,E,8,1", 2400, QSerialPort::EvenParity, QSerialPort::Data8,
               QSerialPort::OneStop);
        valido("upper case odd", "4800,O,7,1", 4800, QSerialPort::OddParity, QSerialPort::Data7,
               QSerialPort::OneStop);
        valido("blanks around the fields", " 14400 , M , 6 , 1.5 ", 14400, QSerialPort::MarkParity,
               QSerialPort::Data6, QSerialPort::OneAndHalfStop);
        valido("upper case space", "57600,S,5,2", 57600, QSerialPort::SpaceParity, QSerialPort::Data5,
               QSerialPort::TwoStop);
        malformado("empty", "");
        malformado("three fields", "9600,n,8");
        malformado("five fields", "9600,n,8,1,x");
        malformado("baud not a number", "fast,n,8,1");
        malformado("zero baud", "0,n,8,1");
        malformado("negative baud", "-9600,n,8,1");
        malformado("unknown parity", "9600,q,8,1");
        malformado("parity spelt out", "9600,none,8,1");
        malformado("no parity letter", "9600,,8,1");
        malformado("four data bits", "9600,n,4,1");
        malformado("nine data bits", "9600,n,9,1");
        malformado("three stop bits", "9600,n,8,3");
        malformado("one and a half as 1.50", "9600,n,8,1.50");
        malformado("stop bits as 1.0", "9600,n,8,1.0");
    }

    void ajustesDeTexto()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        const auto ajustes = leerAjustes(texto);
        QCOMPARE(ajustes.has_value(), valido);
        EnlaceSerie enlace;
        if (!valido) {
            QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, enlace.setSettings(texto));
            QCOMPARE(enlace.Settings(), QStringLiteral("9600,n,8,1")); // the old settings stay
            return;
        }
        QTEST(int(ajustes->baudios), "baudios");
        QTEST(ajustes->paridad, "paridad");
        QTEST(ajustes->bitsDatos, "bitsDatos");
        QTEST(ajustes->bitsParada, "bitsParada");
        enlace.setSettings(texto);
        QCOMPARE(enlace.Settings(), texto);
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
