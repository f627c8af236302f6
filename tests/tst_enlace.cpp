// SPDX-License-Identifier: GPL-3.0-or-later

// The serial link over real pseudo-terminals: the program's end opens the
// device, the test holds the far end.

#include "apoyo/lado.h"
#include "apoyo/pseudoterminal.h"
#include "link/enlaceserie.h"
#include "link/transporteserie.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <termios.h>

namespace {

// The link as the game's own window configures it at start-up, open on a
// pseudo-terminal. The window's handlers are unplugged from it, so that the
// test alone reads it and hears its events.
struct EnlaceDelJuego
{
    // Members are built in the order they are declared, so the pseudo-terminal exists before the
    // Lado opens its device, and the reference to Comm1 binds only after the Lado is complete.
    EnlaceDelJuego()
        : pty(std::make_unique<Pseudoterminal>())
        , lado(pty->dispositivo())
        , enlace(lado->Comm1)
    {
        // Drops every connection from the link's signals to the receiver held in lado.w, so events
        // and incoming text are not consumed before the test sees them; connections to the test's
        // own spies are made later and are not affected.
        QObject::disconnect(&enlace, nullptr, lado.w.get(), nullptr);
    }

    // Held by pointer so a test can destroy the far end on purpose while the link stays open, as
    // elOtroExtremoDesaparece does with reset().
    std::unique_ptr<Pseudoterminal> pty;
    Lado lado;
    // Refers to the Comm1 member inside lado, so it stays valid only while this struct lives.
    EnlaceSerie &enlace;
};

// The termios flags that stand for so many data bits, and for a parity.
tcflag_t bitsDeDatos(int bits)
{
    // Any count other than 5, 6 or 7 falls to CS8, so 8 maps to CS8 and so would an out-of-range
    // value.
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// No parity gives 0, which matches a line whose cflag, masked with PARENB | PARODD | CMSPAR, has
// none of the three bits set. Mark parity, for example, sets all three.
tcflag_t bitsDeParidad(QSerialPort::Parity paridad)
{
    switch (paridad) {
    case QSerialPort::EvenParity: return PARENB;
    case QSerialPort::OddParity: return PARENB | PARODD;
    case QSerialPort::MarkParity: return PARENB | PARODD | CMSPAR;
    case QSerialPort::SpaceParity: return PARENB | CMSPAR;
    default: return 0;
    }
}

} // namespace

// Each test opens its own link, and most open a pseudo-terminal too, so no test depends on
// another's line or leftover bytes.
class PruebaEnlace : public QObject
{
    Q_OBJECT

private slots:
    // Every value of a settings text is read, and a malformed text is no
    // settings at all (setting it is a run-time error).
    void ajustesDeTexto_data()
    {
        // The four value columns are read only for valid rows; the "valido" column decides which
        // branch the test takes.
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
        // Malformed rows still need a value for every column, so they get placeholders the test
        // never reads, since it returns before comparing them.
        const auto malformado = [](const char *nombre, const char *texto) {
            QTest::newRow(nombre) << QString::fromLatin1(texto) << false << 0 << QSerialPort::NoParity
                                  << QSerialPort::Data8 << QSerialPort::OneStop;
        };
        valido("the game's", "9600,n,8,1", 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop);
        valido("even, 7, 2", "19200,e,7,2", 19200, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop);
        valido("odd, 5, one and a half", "1200,o,5,1.5", 1200, QSerialPort::OddParity, QSerialPort::Data5,
               QSerialPort::OneAndHalfStop);
        valido("mark, 6", "300,m,6,1", 300, QSerialPort::MarkParity, QSerialPort::Data6, QSerialPort::OneStop);
        valido("space", "110,s,8,2", 110, QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::TwoStop);
        valido("upper case letters", "2400,E,8,1", 2400, QSerialPort::EvenParity, QSerialPort::Data8,
               QSerialPort::OneStop);
        valido("upper case odd", "4800,O,7,1", 4800, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::OneStop);
        valido("blanks around the fields", " 14400 , M , 6 , 1.5 ", 14400, QSerialPort::MarkParity, QSerialPort::Data6,
               QSerialPort::OneAndHalfStop);
        // The accepted rows cover each parity letter in both cases, every data-bit count from 5 to
        // 8, all three stop-bit spellings and blanks around the fields.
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
        // These two rows show that stop bits are matched by their exact spelling: 1.50 and 1.0
        // fail even though they equal the accepted 1.5 and 1.
        malformado("one and a half as 1.50", "9600,n,8,1.50");
        malformado("stop bits as 1.0", "9600,n,8,1.0");
    }

    void ajustesDeTexto()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        // leerAjustes returns an empty optional for a malformed text, and the test expects that to
        // happen exactly when the row is marked invalid.
        const auto ajustes = leerAjustes(texto);
        QCOMPARE(ajustes.has_value(), valido);
        // A fresh link for each row, so the settings compared after a refused text are the default
        // 9600,n,8,1.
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
        // For an accepted text, Settings returns it as given: the row " 14400 , M , 6 , 1.5 "
        // comes back with its blanks and upper-case letter.
        enlace.setSettings(texto);
        QCOMPARE(enlace.Settings(), texto);
    }

    void elPuerto1EsElPrimerPuertoDelSistema()
    {
        EnlaceSerie enlace;
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyS0"));
        // Setting the device for port 1 replaces the default /dev/ttyS0 while the port number is
        // still 1.
        enlace.setDispositivoPuerto1(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyUSB0"));
        // Choosing port 2 goes back to the system's naming and gives /dev/ttyS1, so the port-1
        // device set just before does not carry over.
        enlace.setCommPort(2);
        QCOMPARE(enlace.dispositivo(), QStringLiteral("/dev/ttyS1"));
    }

    // The game's own start-up: the window's set-up configures and opens
    // port 1, and the line is 9600 baud, 8 data bits, no parity, 1 stop
    // bit and no handshaking.
    void laVentanaConfiguraElPuerto()
    {
        Pseudoterminal pty;
        // The line is read before the Lado is built, so the comparison below can show that
        // building it changed the device.
        const LineaPty antes = pty.linea();
        Lado lado(pty.dispositivo());
        const EnlaceSerie &enlace = lado->Comm1;
        QCOMPARE(enlace.dispositivo(), pty.dispositivo());
        QCOMPARE(enlace.CommPort(), qint16(1));
        QCOMPARE(enlace.InBufferSize(), qint16(1024));
        QCOMPARE(enlace.InputLen(), qint16(0));
        QCOMPARE(enlace.Settings(), QStringLiteral("9600,n,8,1"));
        QCOMPARE(enlace.RThreshold(), qint16(1));
        QCOMPARE(enlace.SThreshold(), qint16(1));
        QCOMPARE(enlace.Handshaking(), qint32(0));
        QCOMPARE(enlace.DTREnable(), false);
        QCOMPARE(enlace.NullDiscard(), false);
        QVERIFY(enlace.PortOpen());
        // The port's read buffer is sized from InBufferSize, so both read 1024.
        QCOMPARE(enlace.puertoSerie().readBufferSize(), qint64(1024));

        const LineaPty linea = pty.linea();
        QVERIFY(!(linea == antes)); // the window did set the line
        QCOMPARE(linea.baudiosSalida, 9600u);
        QCOMPARE(linea.baudiosEntrada, 9600u);
        QCOMPARE(linea.cflag & CSIZE, quint32(CS8));
        // Parity, two stop bits and RTS/CTS must all be clear, and on the next line both XON/XOFF
        // input flags must be off as well.
        QCOMPARE(linea.cflag & (PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), 0u);
        QCOMPARE(linea.iflag & (IXON | IXOFF), 0u);
    }

    // Every setting that the link accepts reaches the device's line, read
    // back from the pseudo-terminal. A setting that the device refuses fails
    // the opening with a reason that names it, and leaves the device as it
    // was. A pseudo-terminal holds every baud rate, stop bits and both kinds
    // of handshaking; it keeps 8 data bits and no parity whatever it is told,
    // and no Unix line has one and a half stop bits.
    void losAjustesLleganALaLinea_data()
    {
        QTest::addColumn<QString>("texto");
        // Handshaking mode: 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both. Mode 3 still reports
        // HardwareControl from the port, but the line gets both kinds of flags, as the checks in
        // the test show.
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("rechazo"); // "": the port opens
        QTest::addColumn<int>("baudios");
        QTest::addColumn<int>("bitsDatos");
        QTest::addColumn<QSerialPort::Parity>("paridad");
        QTest::addColumn<QSerialPort::StopBits>("bitsParada");
        QTest::addColumn<QSerialPort::FlowControl>("flujo");
        const auto caso
            = [](const char *nombre, const char *texto, int modo, const char *rechazo, int baudios, int bitsDatos,
                 QSerialPort::Parity paridad, QSerialPort::StopBits bitsParada, QSerialPort::FlowControl flujo) {
                  QTest::newRow(nombre) << QString::fromLatin1(texto) << modo << QString::fromUtf8(rechazo) << baudios
                                        << bitsDatos << paridad << bitsParada << flujo;
              };
        using P = QSerialPort;
        caso("the game's line", "9600,n,8,1", 0, "", 9600, 8, P::NoParity, P::OneStop, P::NoFlowControl);
        caso("XON/XOFF", "9600,n,8,1", 1, "", 9600, 8, P::NoParity, P::OneStop, P::SoftwareControl);
        caso("RTS/CTS", "9600,n,8,1", 2, "", 9600, 8, P::NoParity, P::OneStop, P::HardwareControl);
        caso("RTS/CTS and XON/XOFF", "9600,n,8,1", 3, "", 9600, 8, P::NoParity, P::OneStop, P::HardwareControl);
        caso("two stop bits", "19200,n,8,2", 0, "", 19200, 8, P::NoParity, P::TwoStop, P::NoFlowControl);
        caso("two stop bits, XON/XOFF", "2400,n,8,2", 1, "", 2400, 8, P::NoParity, P::TwoStop, P::SoftwareControl);
        caso("slowest usual rate", "110,n,8,1", 2, "", 110, 8, P::NoParity, P::OneStop, P::HardwareControl);
        caso("fast", "115200,n,8,1", 0, "", 115200, 8, P::NoParity, P::OneStop, P::NoFlowControl);
        caso("a rate with no constant", "14400,n,8,2", 3, "", 14400, 8, P::NoParity, P::TwoStop, P::HardwareControl);
        // Parity is refused with a reason naming it in Spanish, and each case's expected reason is
        // appended to "el dispositivo no admite ".
        caso("even parity", "9600,e,8,1", 0, "paridad par", 9600, 8, P::EvenParity, P::OneStop, P::NoFlowControl);
        caso("odd parity", "4800,o,8,1", 1, "paridad impar", 4800, 8, P::OddParity, P::OneStop, P::SoftwareControl);
        caso("mark parity", "9600,m,8,2", 0, "paridad de marca", 9600, 8, P::MarkParity, P::TwoStop, P::NoFlowControl);
        caso("space parity", "1200,s,8,1", 2, "paridad de espacio", 1200, 8, P::SpaceParity, P::OneStop,
             P::HardwareControl);
        caso("7 data bits", "19200,n,7,1", 0, "7 bits de datos", 19200, 7, P::NoParity, P::OneStop, P::NoFlowControl);
        caso("6 data bits", "9600,n,6,2", 0, "6 bits de datos", 9600, 6, P::NoParity, P::TwoStop, P::NoFlowControl);
        caso("5 data bits", "300,n,5,1", 0, "5 bits de datos", 300, 5, P::NoParity, P::OneStop, P::NoFlowControl);
        // When both the data bits and the parity would be refused, the reason names the data bits,
        // so they are checked first.
        caso("data bits before parity", "9600,e,7,1", 0, "7 bits de datos", 9600, 7, P::EvenParity, P::OneStop,
             P::NoFlowControl);
        caso("one and a half stop bits", "9600,n,8,1.5", 0, "1,5 bits de parada", 9600, 8, P::NoParity,
             P::OneAndHalfStop, P::NoFlowControl);
    }

    void losAjustesLleganALaLinea()
    {
        QFETCH(QString, texto);
        QFETCH(int, modo);
        QFETCH(QString, rechazo);
        QFETCH(int, baudios);
        QFETCH(int, bitsDatos);
        QFETCH(QSerialPort::Parity, paridad);
        QFETCH(QSerialPort::StopBits, bitsParada);
        QFETCH(QSerialPort::FlowControl, flujo);

        // A fresh device each row, with its line read before the link touches it, so a refusal can
        // be shown to restore exactly this line.
        Pseudoterminal pty;
        const LineaPty antes = pty.linea();
        EnlaceSerie enlace;
        enlace.setDispositivoPuerto1(pty.dispositivo());
        // Settings and handshaking are only recorded here while the port is closed; they reach the
        // device at the opening.
        enlace.setSettings(texto);
        enlace.setHandshaking(modo);
        try {
            enlace.setPortOpen(true);
            // Reached only when the opening did not throw, which is right only for rows with no
            // expected refusal.
            QVERIFY2(rechazo.isEmpty(), "the port opened");
        } catch (const ErrorPuerto &error) {
            // The error carries the reason and the device separately, and what() joins them into
            // the full message.
            QCOMPARE(error.razon, QStringLiteral("el dispositivo no admite ") + rechazo);
            QCOMPARE(error.dispositivo, pty.dispositivo());
            QCOMPARE(
                QString::fromStdString(error.what()),
                QStringLiteral("No se pudo abrir %1: el dispositivo no admite %2").arg(pty.dispositivo(), rechazo));
        }

        // What the link asked of the port: every setting, refused or not.
        QCOMPARE(enlace.Settings(), texto);
        QCOMPARE(enlace.Handshaking(), modo);
        // The port object keeps every requested value even after a refusal, so these checks hold
        // for rejected rows too.
        const QSerialPort &puerto = enlace.puertoSerie();
        QCOMPARE(puerto.baudRate(), baudios);
        QCOMPARE(int(puerto.dataBits()), bitsDatos);
        QCOMPARE(puerto.parity(), paridad);
        QCOMPARE(puerto.stopBits(), bitsParada);
        QCOMPARE(puerto.flowControl(), flujo);

        const LineaPty linea = pty.linea();
        if (!rechazo.isEmpty()) {
            QVERIFY(!enlace.PortOpen());
            // After a refusal the port is closed and every flag and rate matches the snapshot
            // taken before the link existed.
            QCOMPARE(linea, antes); // the device got its own line back
            return;
        }
        // What the device holds.
        QVERIFY(enlace.PortOpen());
        QCOMPARE(linea.baudiosSalida, quint32(baudios));
        QCOMPARE(linea.baudiosEntrada, quint32(baudios));
        QCOMPARE(linea.cflag & CSIZE, quint32(bitsDeDatos(bitsDatos)));
        QCOMPARE(linea.cflag & (PARENB | PARODD | CMSPAR), quint32(bitsDeParidad(paridad)));
        // CSTOPB is set only for two stop bits; one stop bit leaves it clear.
        QCOMPARE(bool(linea.cflag & CSTOPB), bitsParada == QSerialPort::TwoStop);
        QCOMPARE(bool(linea.cflag & CRTSCTS), modo == 2 || modo == 3);
        // XON/XOFF sets both IXON and IXOFF together, in mode 1 and in mode 3.
        QCOMPARE(linea.iflag & (IXON | IXOFF), quint32(modo == 1 || modo == 3 ? IXON | IXOFF : 0));
    }

    // Settings changed on an open port reach the line at once; a change that
    // the device refuses is an error naming it, and the link keeps the line
    // and the settings it had.
    void cambiarLaLineaAbierta()
    {
        EnlaceDelJuego juego;
        EnlaceSerie &enlace = juego.enlace;
        // The game's link is already open here, so each setter below applies to the live line
        // straight away.
        enlace.setSettings(QStringLiteral("19200,n,8,2"));
        enlace.setHandshaking(1);
        LineaPty linea = juego.pty->linea();
        QCOMPARE(linea.baudiosSalida, 19200u);
        QVERIFY(linea.cflag & CSTOPB);
        QCOMPARE(linea.iflag & (IXON | IXOFF), quint32(IXON | IXOFF));

        try {
            // Odd parity is refused while the port is open; it surfaces as ErrorEjecucion, whose
            // message says the line could not be changed rather than opened.
            enlace.setSettings(QStringLiteral("38400,o,8,1"));
            QFAIL("the device took odd parity");
        } catch (const ErrorEjecucion &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("No se pudo cambiar la línea de %1: el dispositivo no admite paridad impar")
                         .arg(juego.pty->dispositivo()));
        }
        // The refusal neither closes the port nor replaces the settings, and the device still
        // holds 19200 baud, two stop bits and no parity.
        QVERIFY(enlace.PortOpen());
        QCOMPARE(enlace.Settings(), QStringLiteral("19200,n,8,2"));
        linea = juego.pty->linea();
        QCOMPARE(linea.baudiosSalida, 19200u);
        QVERIFY(linea.cflag & CSTOPB);
        QCOMPARE(linea.cflag & PARENB, 0u);

        // Mode 3 sets RTS/CTS and XON/XOFF together; mode 0 then clears both.
        enlace.setHandshaking(3);
        linea = juego.pty->linea();
        QVERIFY(linea.cflag & CRTSCTS);
        QCOMPARE(linea.iflag & (IXON | IXOFF), quint32(IXON | IXOFF));
        enlace.setHandshaking(0);
        linea = juego.pty->linea();
        QCOMPARE(linea.cflag & CRTSCTS, 0u);
        QCOMPARE(linea.iflag & (IXON | IXOFF), 0u);

        // Still the game's link: a roll goes through.
        enlace.setOutput(QStringLiteral(" 6"));
        // The far end reads exactly the two bytes sent, so the earlier changes and the refusal
        // left the link able to send.
        QCOMPARE(juego.pty->leerHasta(2), QByteArray(" 6"));
    }

    void laSalidaLlegaIntacta()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        Pseudoterminal &pty = *juego.pty;
        // Five characters, including NUL and U+00FF, arrive as exactly five bytes, 0x00 and 0xFF
        // among them, so each character is sent as one byte and nothing is re-encoded or cut at
        // the NUL.
        const QString texto = QStringLiteral(" 5") + QChar(0) + QChar(0xff) + QStringLiteral("x");
        enlace->setOutput(texto);
        QCOMPARE(pty.leerHasta(5), QByteArray(" 5\0\xffx", 5));
    }

    void laEntradaDevuelveTodoLoQueEspera()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        Pseudoterminal &pty = *juego.pty;
        QSignalSpy avisos(enlace, &EnlaceSerie::OnComm);
        pty.escribir(QByteArray(" 3\0 4", 5));
        // Waits until all five bytes have reached the port and one OnComm has been raised, then
        // runs the event loop again to catch any late second event.
        QVERIFY(
            QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 5 && avisos.count() == 1; }, 2000));
        QCoreApplication::processEvents();
        QCOMPARE(avisos.count(), 1); // one event until the text is read
        // Input returns everything waiting, the NUL included, and empties the buffer, so the next
        // call gives an empty string.
        QCOMPARE(enlace->Input(), QString(QStringLiteral(" 3") + QChar(0) + QStringLiteral(" 4")));
        QCOMPARE(enlace->Input(), QString());

        pty.escribir(" 6");
        // Once the earlier text has been read, new data raises a fresh event.
        QVERIFY(QTest::qWaitFor([&] { return avisos.count() == 2; }, 2000));
        QCOMPARE(enlace->Input(), QStringLiteral(" 6"));
    }

    void nullDiscardQuitaLosNul()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        Pseudoterminal &pty = *juego.pty;
        enlace->setNullDiscard(true);
        QSignalSpy avisos(enlace, &EnlaceSerie::OnComm);
        // With NullDiscard on, the NUL is removed when the text is read: three bytes wait at the
        // port, yet Input gives " 2".
        pty.escribir(QByteArray("\0 2", 3));
        QVERIFY(avisos.wait(2000));
        QVERIFY(QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 3; }, 2000));
        QCOMPARE(enlace->Input(), QStringLiteral(" 2"));
    }

    void unEnvioAvisaCuandoTermina()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        QSignalSpy avisos(enlace, &EnlaceSerie::OnComm);
        // The event for a finished send is raised from the event loop after setOutput returns,
        // never during the call itself.
        enlace->setOutput(QStringLiteral(" 4"));
        QCOMPARE(avisos.count(), 0); // never inside the call that sent
        QVERIFY(avisos.wait(2000));
        QCOMPARE(avisos.count(), 1);
        // The send event brings no input, since nothing came from the far end.
        QCOMPARE(enlace->Input(), QString());
    }

    void sinUmbralesNoHayEventos()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        Pseudoterminal &pty = *juego.pty;
        // Both thresholds at zero turn off the events for receiving and for finished sends.
        enlace->setRThreshold(0);
        enlace->setSThreshold(0);
        QSignalSpy avisos(enlace, &EnlaceSerie::OnComm);
        enlace->setOutput(QStringLiteral(" 1"));
        pty.escribir(" 2");
        // Both done: the other end has read what was sent, and what came
        // waits to be read. Then one more pass for anything raised later.
        QCOMPARE(pty.leerHasta(2), QByteArray(" 1"));
        QVERIFY(QTest::qWaitFor([&] { return enlace->puertoSerie().bytesAvailable() == 2; }, 2000));
        QCoreApplication::processEvents();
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
            // The error names the missing device and carries the port's own error code,
            // DeviceNotFoundError, along with a reason that is not empty.
            QCOMPARE(error.codigo, QSerialPort::DeviceNotFoundError);
            QVERIFY(!error.razon.isEmpty());
        }
        // A failed opening leaves the link closed.
        QVERIFY(!enlace.PortOpen());
    }

    void elOtroExtremoDesaparece()
    {
        EnlaceDelJuego juego;
        EnlaceSerie *enlace = &juego.enlace;
        QSignalSpy fallos(enlace, &EnlaceSerie::falloEnlace);
        // Destroying the pseudo-terminal removes the far end under an open port; the link reports
        // this once through falloEnlace and closes itself.
        juego.pty.reset();
        QVERIFY(fallos.wait(2000));
        QCOMPARE(fallos.count(), 1);
        QVERIFY(!enlace->PortOpen());
    }
};

// QTEST_MAIN supplies main and the application object whose event loop the waits and spies rely
// on. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PruebaEnlace)
#include "tst_enlace.moc"
