// SPDX-License-Identifier: GPL-3.0-or-later

// The port's locks. The lock folder is writable by every user, so a lock
// file may be anything: what leerBloqueo() reads in each content, then what
// the game does, on real pseudo-terminals, with a lock file of every kind,
// with a port held under another of its names, with a port that a serial
// tool has locked with flock() (and the other way round), and with a lock
// left behind that cannot be removed. The real program shows that a lock
// that used to hang it or eat its memory ends it at once with a message.
//
// The serial port's own lock code always uses the system's lock folder:
// the test mounts a folder of its own over it, in a mount namespace that
// only this test process and its children see, and mounts it read-only
// where a read-only folder is the case (root ignores a folder's modes).
// That needs root, as the tests run in CI; without it those tests skip.

#include "apoyo/cajas.h"
#include "apoyo/lado.h"
#include "apoyo/programa.h"
#include "apoyo/pseudoterminal.h"
#include "link/bloqueo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using Estado = DuenoBloqueo::Estado;

namespace {

// What stands in the lock folder under the lock's name.
enum class Clase {
    Archivo,     // a regular file with the row's bytes
    Tuberia,     // a named pipe
    Enlace,      // a symbolic link to the row's path
    Carpeta,     // a folder
    Dispositivo, // a device node, /dev/zero's numbers
};

// What the game does with it.
enum class Desenlace {
    Rechaza, // the port stays closed, the lock untouched
    Abre,    // the lock was left behind: replaced by the game's own
};

// Another name of one device.
enum class Alias { DobleBarra, Punto, BarraInicial, PuntoPunto, NombreCorto, Enlace };

// What holds the port while the game starts.
enum class Dueno {
    ArchivoDeBloqueo, // a running program named by a lock file, nothing more
    Flock,            // a serial tool's flock() on the device, no lock file
};

enum class Usuario { Root, Corriente };

// The ordinary user that runs the program where the row says so.
const QString comoUsuarioCorriente = QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups");

// A process id that no longer runs: a child's that has ended.
pid_t pidTerminado()
{
    const pid_t hijo = ::fork();
    if (hijo == 0)
        ::_exit(0);
    ::waitpid(hijo, nullptr, 0);
    return hijo;
}

char estadoDelProceso(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '\0';
    const QByteArray linea = stat.readAll();
    const qsizetype estado = linea.lastIndexOf(')') + 2;
    return estado >= 2 && estado < linea.size() ? linea.at(estado) : '\0';
}

// Some program holds a flock on the device: this process cannot take one.
bool bloqueadoConFlock(const QString &dispositivo)
{
    const int fd = ::open(QFile::encodeName(dispositivo).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bloqueado = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return bloqueado;
}

// Whatever stands at `ruta`, a folder included, goes.
void quitar(const QString &ruta)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat datos = {};
    if (::lstat(nombre.constData(), &datos) != 0)
        return;
    if (S_ISDIR(datos.st_mode))
        ::rmdir(nombre.constData());
    else
        ::unlink(nombre.constData());
}

// A port for the real program: a pseudo-terminal whose master end the
// program does not inherit, open to an ordinary user when asked, with no
// lock file before the case and none after it.
struct PuertoDelPrograma
{
    explicit PuertoDelPrograma(bool paraTodos)
        : dispositivo(pty.dispositivo())
        , bloqueo(archivoDeBloqueo(dispositivo))
    {
        ::fcntl(pty.maestro(), F_SETFD, FD_CLOEXEC);
        abierto = !paraTodos || ::chmod(QFile::encodeName(dispositivo).constData(), 0666) == 0;
        quitar(bloqueo);
    }
    ~PuertoDelPrograma() { quitar(bloqueo); }

    Pseudoterminal pty;
    const QString dispositivo;
    const QString bloqueo;
    bool abierto = false; // to every user, where asked
};

// The file type and, for a link, where it points: what the game must leave
// as it found it.
QString huella(const QString &ruta)
{
    struct stat datos = {};
    if (::lstat(QFile::encodeName(ruta).constData(), &datos) != 0)
        return QStringLiteral("nothing");
    QString texto = QString::number(datos.st_mode & S_IFMT, 8);
    if (S_ISLNK(datos.st_mode))
        texto += QStringLiteral(" -> ") + QFileInfo(ruta).symLinkTarget();
    if (S_ISREG(datos.st_mode)) {
        QFile archivo(ruta);
        if (archivo.open(QIODevice::ReadOnly))
            texto += QStringLiteral(" ") + QString::fromLatin1(archivo.readAll().toHex());
    }
    return texto;
}

// Reads the program's standard error until the message of a port that
// cannot be used is whole, for at most `ms`.
QString mensajeDelPrograma(QProcess &programa, int ms = 10000)
{
    QString texto;
    (void)QTest::qWaitFor(
        [&] {
            texto += QString::fromUtf8(programa.readAllStandardError());
            return texto.contains(QStringLiteral("La partida no puede empezar."));
        },
        ms);
    return texto;
}

// Ends the process, if the test left it running.
void acabar(QProcess &programa)
{
    if (programa.state() == QProcess::NotRunning)
        return;
    programa.kill();
    programa.waitForFinished(5000);
}

// The test process dies, and the test fails, if what it guards does not end
// in time: a lock read that blocks cannot be interrupted in any other way.
struct Vigilante
{
    explicit Vigilante(unsigned segundos) { ::alarm(segundos); }
    ~Vigilante() { ::alarm(0); }
};

} // namespace

Q_DECLARE_METATYPE(Estado)
Q_DECLARE_METATYPE(Clase)
Q_DECLARE_METATYPE(Desenlace)
Q_DECLARE_METATYPE(Alias)
Q_DECLARE_METATYPE(Dueno)
Q_DECLARE_METATYPE(Usuario)

class PruebaBloqueos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The processes that the locks name: one that runs, one that has
        // ended, and a zombie, ended and never reaped.
        dormido.start(QStringLiteral("sleep"), {QStringLiteral("300")});
        QVERIFY(dormido.waitForStarted(5000));
        vivo = dormido.processId();
        muerto = pidTerminado();
        const pid_t hijo = ::fork();
        if (hijo == 0)
            ::_exit(0);
        zombi = hijo;
        QVERIFY(QTest::qWaitFor([&] { return estadoDelProceso(zombi) == 'Z'; }, 5000));
        QVERIFY(datos.isValid());
        archivoConPid = datos.filePath(QStringLiteral("con-pid"));
        QFile archivo(archivoConPid);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(QByteArray::number(vivo) + '\n');
        archivo.close();

        if (::geteuid() != 0)
            return;
        // The lock folder of the test's own, over the system's (/var/lock is
        // a link to /run/lock on Debian), writable by all as the system's is.
        QVERIFY(carpeta.isValid());
        QCOMPARE(::chmod(QFile::encodeName(carpeta.path()).constData(), 01777), 0);
        carpetaSistema = QFileInfo(QStringLiteral("/var/lock")).canonicalFilePath();
        QVERIFY(!carpetaSistema.isEmpty());
        if (::unshare(CLONE_NEWNS) != 0) {
            razonSinCarpeta
                = QStringLiteral("no mount namespace here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        // Nothing mounted here reaches the rest of the system.
        QCOMPARE(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        QCOMPARE(::mount(QFile::encodeName(carpeta.path()).constData(), QFile::encodeName(carpetaSistema).constData(),
                         nullptr, MS_BIND, nullptr),
                 0);
        // The serial port's folder is now the test's own.
        const QString prueba = archivoDeBloqueo(QStringLiteral("/dev/prueba"));
        QVERIFY2(prueba.startsWith(QStringLiteral("/var/lock/")), qPrintable(prueba));
        QFile marca(prueba);
        QVERIFY(marca.open(QIODevice::WriteOnly));
        QVERIFY(QFile::exists(carpeta.filePath(QStringLiteral("LCK..prueba"))));
        QVERIFY(marca.remove());
        carpetaPropia = true;
    }

    void init()
    {
        if (QTest::currentTestFunction() == QByteArrayLiteral("leerCadaContenido"))
            return;
        if (::geteuid() != 0)
            QSKIP("needs root: the lock folder of the test's own is a bind mount in a mount namespace");
        if (!carpetaPropia)
            QSKIP(qPrintable(razonSinCarpeta));
    }

    void cleanupTestCase()
    {
        dormido.kill();
        dormido.waitForFinished(2000);
        if (zombi > 0)
            ::waitpid(pid_t(zombi), nullptr, 0);
    }

    // What each lock says, read directly. The process ids are this test's
    // own: one that runs (sleep), one that has ended, a zombie. An id that
    // fits no process is no process, never this one's group (2^32 would
    // become kill(0, 0)); a lock that names no process says what is wrong.
    void leerCadaContenido_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("equipo");
        QTest::addColumn<QString>("defecto");
        const QByteArray equipo = QSysInfo::machineHostName().toUtf8();
        const auto diezDigitos = [](qint64 pid) { return QStringLiteral("%1\n").arg(pid, 10).toLatin1(); };
        const auto binario = [](qint32 pid) { return QByteArray(reinterpret_cast<const char *>(&pid), sizeof pid); };
        const QByteArray pidVivo = QByteArray::number(vivo);

        QTest::newRow("ten ASCII digits, running") << diezDigitos(vivo) << Estado::Vivo << vivo << "sleep"
                                                   << ""
                                                   << "";
        QTest::newRow("ten ASCII digits, ended") << diezDigitos(muerto) << Estado::Muerto << muerto << ""
                                                 << ""
                                                 << "";
        QTest::newRow("binary, running") << binario(qint32(vivo)) << Estado::Vivo << vivo << "sleep"
                                         << ""
                                         << "";
        QTest::newRow("binary, ended") << binario(qint32(muerto)) << Estado::Muerto << muerto << ""
                                       << ""
                                       << "";
        QTest::newRow("a name line: the running program's name wins") << pidVivo + "\nminicom\n"
                                                                      << Estado::Vivo << vivo << "sleep"
                                                                      << ""
                                                                      << "";
        QTest::newRow("digits, name and this computer") << pidVivo + "\nminicom\n" + equipo + "\n"
                                                        << Estado::Vivo << vivo << "sleep"
                                                        << ""
                                                        << "";
        QTest::newRow("written on another computer") << QByteArray::number(muerto) + "\nminicom\notro-equipo\n"
                                                     << Estado::OtroEquipo << muerto << "minicom"
                                                     << "otro-equipo"
                                                     << "";
        QTest::newRow("a zombie's") << diezDigitos(zombi) << Estado::Muerto << zombi << ""
                                    << ""
                                    << "";
        QTest::newRow("2^31, beyond a process id")
            << QByteArray("2147483648\n") << Estado::Muerto << qint64(2147483648) << ""
            << ""
            << "";
        QTest::newRow("2^32, not this process's group")
            << QByteArray("4294967296\n") << Estado::Muerto << qint64(4294967296) << ""
            << ""
            << "";
        QTest::newRow("beyond any number") << QByteArray("123456789012345678901234567890\n") << Estado::Muerto
                                           << std::numeric_limits<qint64>::max() << ""
                                           << ""
                                           << "";
        QTest::newRow("empty") << QByteArray() << Estado::Ilegible << qint64(0) << ""
                               << ""
                               << "está vacío";
        QTest::newRow("junk") << QByteArray("hola\n") << Estado::Ilegible << qint64(0) << ""
                              << ""
                              << "no dice qué proceso lo tiene";
        QTest::newRow("-1") << QByteArray("-1\n") << Estado::Ilegible << qint64(0) << ""
                            << ""
                            << "no dice qué proceso lo tiene";
        QTest::newRow("0") << QByteArray("         0\n") << Estado::Ilegible << qint64(0) << ""
                           << ""
                           << "no dice qué proceso lo tiene";
        QTest::newRow("binary 0") << binario(0) << Estado::Ilegible << qint64(0) << ""
                                  << ""
                                  << "no dice qué proceso lo tiene";
        QTest::newRow("binary, negative") << binario(-5) << Estado::Ilegible << qint64(-5) << ""
                                          << ""
                                          << "no dice qué proceso lo tiene";
        QTest::newRow("longer than any lock") << pidVivo + QByteArray(5000, '\n') << Estado::Ilegible << qint64(0) << ""
                                              << ""
                                              << "es demasiado largo para un archivo de bloqueo";
    }

    void leerCadaContenido()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(Estado, estado);
        QFETCH(qint64, pid);
        QFETCH(QString, programa);
        QFETCH(QString, equipo);
        QFETCH(QString, defecto);
        QTemporaryDir carpetaLectura;
        const QString archivo = carpetaLectura.filePath(QStringLiteral("LCK..ttyS0"));
        QFile escrito(archivo);
        QVERIFY(escrito.open(QIODevice::WriteOnly));
        escrito.write(contenido);
        escrito.close();

        const DuenoBloqueo dueno = leerBloqueo(archivo);
        QCOMPARE(dueno.estado, estado);
        QCOMPARE(dueno.pid, pid);
        QCOMPARE(dueno.programa, programa);
        QCOMPARE(dueno.equipo, equipo);
        QCOMPARE(dueno.defecto, defecto);
        QCOMPARE(leerBloqueo(carpetaLectura.filePath(QStringLiteral("LCK..ttyS1"))).estado, Estado::Libre);
    }

    // A lock file of every kind, before the game opens a real pseudo-
    // terminal. A lock whose program runs, here or on another computer,
    // keeps its port: the box names the program and the lock. A lock that
    // names no process, or is no file at all, keeps the port closed too and
    // is left as it is: the box names the file and says what it is. None is
    // read through a link or waited on. A lock left behind (an ended
    // process, a zombie, an id that fits no process) is replaced by the
    // game's own, which goes when the game ends.
    void cadaArchivoDeBloqueo_data()
    {
        QTest::addColumn<Clase>("clase");
        QTest::addColumn<QByteArray>("contenido"); // a file's bytes, or where a link points
        QTest::addColumn<Desenlace>("desenlace");
        QTest::addColumn<QStringList>("dice"); // in the box

        const auto diezDigitos = [](qint64 pid) { return QStringLiteral("%1\n").arg(pid, 10).toLatin1(); };
        const auto binario = [](qint64 pid) {
            const qint32 numero = qint32(pid); // the process id as the machine holds it
            return QByteArray(reinterpret_cast<const char *>(&numero), sizeof numero);
        };
        const QByteArray equipo = QSysInfo::machineHostName().toUtf8();
        const QStringList loTiene{
            QStringLiteral("No se pudo abrir el puerto serie: otro programa lo está usando (sleep, PID %1).").arg(vivo),
            QStringLiteral("Cierre ese programa y vuelva a abrir el juego.")};
        for (qint64 pid : {qint64(vivo), qint64(muerto)}) {
            const bool corre = pid == vivo;
            const Desenlace desenlace = corre ? Desenlace::Rechaza : Desenlace::Abre;
            const QStringList dice = corre ? loTiene : QStringList();
            const char *como = corre ? "running" : "ended";
            const QByteArray numero = QByteArray::number(pid);
            QTest::addRow("ten ASCII digits, %s", como) << Clase::Archivo << diezDigitos(pid) << desenlace << dice;
            QTest::addRow("binary, %s", como) << Clase::Archivo << binario(pid) << desenlace << dice;
            QTest::addRow("digits and a name line, %s", como) << Clase::Archivo << numero + "\nsleep\n"
                                                              << desenlace << dice;
            QTest::addRow("digits, name and host, %s", como) << Clase::Archivo << numero + "\nsleep\n" + equipo + "\n"
                                                             << desenlace << dice;
        }
        QTest::newRow("written on another computer")
            << Clase::Archivo << QByteArray::number(vivo) + "\nsleep\notro-equipo\n"
            << Desenlace::Rechaza
            << QStringList{
                   QStringLiteral("otro programa lo está usando (sleep, PID %1, del equipo otro-equipo).").arg(vivo),
                   QStringLiteral("Desde este equipo no se puede saber si ese programa sigue funcionando.")};
        QTest::newRow("a zombie's") << Clase::Archivo << diezDigitos(zombi) << Desenlace::Abre << QStringList();
        QTest::newRow("2^32") << Clase::Archivo << QByteArray("4294967296\n") << Desenlace::Abre << QStringList();

        // A lock that names no process: what it is, and how to remove it.
        const auto noValido = [](const QString &defecto, const QString &orden = QStringLiteral("sudo rm")) {
            return QStringList{QStringLiteral("No se pudo abrir el puerto serie: su archivo de bloqueo no es válido."),
                               QStringLiteral("El archivo de bloqueo %1, así que no se sabe si algún programa usa "
                                              "el puerto:")
                                   .arg(defecto),
                               QStringLiteral("\n  %1 /var/lock/LCK..").arg(orden)};
        };
        QTest::newRow("empty") << Clase::Archivo << QByteArray() << Desenlace::Rechaza << noValido("está vacío");
        for (const char *basura : {"hola\n", "-1\n", "0\n"})
            QTest::addRow("%s", QByteArray(basura).trimmed().constData())
                << Clase::Archivo << QByteArray(basura) << Desenlace::Rechaza
                << noValido("no dice qué proceso lo tiene");
        QTest::newRow("a named pipe") << Clase::Tuberia << QByteArray() << Desenlace::Rechaza
                                      << noValido("es una tubería con nombre (FIFO)");
        QTest::newRow("a link to /dev/zero") << Clase::Enlace << QByteArray("/dev/zero") << Desenlace::Rechaza
                                             << noValido("es un enlace simbólico a /dev/zero");
        QTest::newRow("a link to a lock of a running program")
            << Clase::Enlace << QFile::encodeName(archivoConPid) << Desenlace::Rechaza
            << noValido(QStringLiteral("es un enlace simbólico a %1").arg(archivoConPid));
        QTest::newRow("a link to nothing") << Clase::Enlace << QByteArray("/nonexistent") << Desenlace::Rechaza
                                           << noValido("es un enlace simbólico a /nonexistent");
        QTest::newRow("a folder") << Clase::Carpeta << QByteArray() << Desenlace::Rechaza
                                  << noValido("es una carpeta", "sudo rm -r");
        QTest::newRow("a device node") << Clase::Dispositivo << QByteArray() << Desenlace::Rechaza
                                       << noValido("es un dispositivo");
    }

    void cadaArchivoDeBloqueo()
    {
        QFETCH(Clase, clase);
        QFETCH(QByteArray, contenido);
        QFETCH(Desenlace, desenlace);
        QFETCH(QStringList, dice);
        Pseudoterminal pty;
        const QString dispositivo = pty.dispositivo();
        const QString bloqueo = archivoDeBloqueo(dispositivo);
        QVERIFY2(bloqueo.startsWith(QStringLiteral("/var/lock/")), qPrintable(bloqueo));
        quitar(bloqueo);
        auto alFinal = qScopeGuard([&] { quitar(bloqueo); });
        const QByteArray ruta = QFile::encodeName(bloqueo);
        switch (clase) {
        case Clase::Archivo: {
            QFile archivo(bloqueo);
            QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            archivo.write(contenido);
            break;
        }
        case Clase::Tuberia: QCOMPARE(::mkfifo(ruta.constData(), 0644), 0); break;
        case Clase::Enlace: QCOMPARE(::symlink(contenido.constData(), ruta.constData()), 0); break;
        case Clase::Carpeta: QCOMPARE(::mkdir(ruta.constData(), 0755), 0); break;
        case Clase::Dispositivo: QCOMPARE(::mknod(ruta.constData(), S_IFCHR | 0644, makedev(1, 5)), 0); break;
        }
        const QString antes = huella(bloqueo);
        const QString destino = huella(QString::fromLocal8Bit(contenido));
        const LineaPty lineaAntes = pty.linea();

        RespondedorCajas jugador({QMessageBox::Ok});
        std::unique_ptr<Lado> lado;
        {
            Vigilante vigilante(30);
            lado = std::make_unique<Lado>(dispositivo);
        }
        if (desenlace == Desenlace::Abre) {
            QCOMPARE(lado->codigoFin, -1);
            QVERIFY((*lado)->Comm1.PortOpen());
            QFile archivo(bloqueo);
            QVERIFY(archivo.open(QIODevice::ReadOnly));
            QCOMPARE(archivo.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
            lado.reset();
            QCOMPARE(huella(bloqueo), QStringLiteral("nothing"));
            return;
        }
        QCOMPARE(lado->codigoFin, 1);
        QVERIFY(!(*lado)->Comm1.PortOpen());
        QCOMPARE(jugador.vistas.size(), 1);
        const QString texto = jugador.vistas[0].texto;
        QCOMPARE(jugador.vistas[0].icono, QMessageBox::Critical);
        QVERIFY2(texto.startsWith(QStringLiteral("No se pudo abrir el puerto serie: ")), qPrintable(texto));
        // The device and the lock file each on a line of their own.
        QVERIFY2(texto.contains(QStringLiteral(".\n  %1\n").arg(dispositivo)), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("\n  %1\n").arg(bloqueo)), qPrintable(texto));
        for (const QString &parte : dice)
            QVERIFY2(texto.contains(parte), qPrintable(texto));
        QVERIFY(texto.endsWith(QStringLiteral("La partida no puede empezar.")));
        // Neither the lock, nor what a link points to, nor the line was touched.
        lado.reset();
        QCOMPARE(huella(bloqueo), antes);
        QCOMPARE(huella(QString::fromLocal8Bit(contenido)), destino);
        QVERIFY(pty.linea() == lineaAntes);
    }

    // A port held under one name is held under all: the program, started on
    // another name of the device, finds the holder's lock file (named after
    // the real device) or its flock(), and names it, as root and as an
    // ordinary user. (The port's exclusive mode keeps an ordinary user off a
    // port that a program holds open in that mode; neither holder here does.)
    void otroNombreDelMismoPuerto_data()
    {
        QTest::addColumn<Alias>("alias");
        QTest::addColumn<Dueno>("dueno");
        QTest::addColumn<Usuario>("usuario");
        const QList<QPair<Alias, const char *>> alias{
            {Alias::DobleBarra, "/dev//pts/N"},   {Alias::Punto, "/dev/./pts/N"},
            {Alias::BarraInicial, "//dev/pts/N"}, {Alias::PuntoPunto, "/dev/pts/../pts/N"},
            {Alias::NombreCorto, "pts/N"},        {Alias::Enlace, "a symbolic link"}};
        for (const auto &[cual, nombre] : alias)
            for (const auto &[dueno, quien] :
                 {qMakePair(Dueno::ArchivoDeBloqueo, "a lock file"), qMakePair(Dueno::Flock, "a flock")})
                for (const auto &[usuario, como] :
                     {qMakePair(Usuario::Root, "root"), qMakePair(Usuario::Corriente, "an ordinary user")})
                    QTest::addRow("%s, held by %s, as %s", nombre, quien, como) << cual << dueno << usuario;
    }

    void otroNombreDelMismoPuerto()
    {
        QFETCH(Alias, alias);
        QFETCH(Dueno, dueno);
        QFETCH(Usuario, usuario);
        const PuertoDelPrograma puerto(true);
        QVERIFY(puerto.abierto);
        const QString &dispositivo = puerto.dispositivo;
        const QString &bloqueo = puerto.bloqueo;
        QTemporaryDir enlaces;
        QString nombre;
        const QString numero = dispositivo.section(QLatin1Char('/'), -1);
        switch (alias) {
        case Alias::DobleBarra: nombre = QStringLiteral("/dev//pts/") + numero; break;
        case Alias::Punto: nombre = QStringLiteral("/dev/./pts/") + numero; break;
        case Alias::BarraInicial: nombre = QStringLiteral("//dev/pts/") + numero; break;
        case Alias::PuntoPunto: nombre = QStringLiteral("/dev/pts/../pts/") + numero; break;
        case Alias::NombreCorto: nombre = QStringLiteral("pts/") + numero; break;
        case Alias::Enlace:
            // As /dev/serial/by-id/ names a USB adapter.
            nombre = enlaces.filePath(QStringLiteral("usb-serie-if00-port0"));
            QCOMPARE(::symlink(QFile::encodeName(dispositivo).constData(), QFile::encodeName(nombre).constData()), 0);
            break;
        }
        QVERIFY(QFile::exists(rutaReal(nombre)));
        QCOMPARE(::chmod(QFile::encodeName(enlaces.path()).constData(), 0755), 0);

        QProcess otroPrograma;
        auto alFinalOtro = qScopeGuard([&] { acabar(otroPrograma); });
        QString esperado;
        switch (dueno) {
        case Dueno::ArchivoDeBloqueo: {
            otroPrograma.start(QStringLiteral("sleep"), {QStringLiteral("300")});
            QVERIFY(otroPrograma.waitForStarted(5000));
            QFile archivo(bloqueo);
            QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            archivo.write(QStringLiteral("%1\n").arg(otroPrograma.processId(), 10).toLatin1());
            esperado = QStringLiteral("No se pudo abrir el puerto serie: otro programa lo está usando (sleep, PID %1).")
                           .arg(otroPrograma.processId());
            break;
        }
        case Dueno::Flock:
            // As a serial terminal locks the device it opens: flock(1) takes
            // the lock and becomes the program that holds it.
            otroPrograma.start(
                QStringLiteral("flock"),
                {QStringLiteral("--no-fork"), dispositivo, QStringLiteral("sleep"), QStringLiteral("300")});
            QVERIFY(otroPrograma.waitForStarted(5000));
            QVERIFY(QTest::qWaitFor([&] { return bloqueadoConFlock(dispositivo); }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return estadoDelProceso(otroPrograma.processId()) == 'S'; }, 5000));
            esperado = QStringLiteral("No se pudo abrir el puerto serie: otro programa lo está usando (sleep, PID %1).")
                           .arg(otroPrograma.processId());
            break;
        }

        QProcess programa;
        auto alFinalPrograma = qScopeGuard([&] { acabar(programa); });
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), nombre},
                 usuario == Usuario::Corriente ? comoUsuarioCorriente : QString());
        QVERIFY(programa.waitForStarted(5000));
        const QString texto = mensajeDelPrograma(programa);
        QVERIFY2(texto.contains(esperado), qPrintable(texto));
        // Named as the player named it.
        QVERIFY2(texto.contains(QStringLiteral("\n  %1\n").arg(nombre)), qPrintable(texto));
        if (dueno == Dueno::ArchivoDeBloqueo)
            QVERIFY2(texto.contains(QStringLiteral("\n  %1\n").arg(bloqueo)), qPrintable(texto));
        QVERIFY(!tieneAbierto(programa.processId(), dispositivo));
        QCOMPARE(otroPrograma.state(), QProcess::Running);
        if (dueno == Dueno::Flock)
            QVERIFY(!QFile::exists(bloqueo));
    }

    // The other way round: while the game plays, a serial tool that locks
    // the device with flock() finds it locked, whoever runs the game; once
    // the game has ended, the tool gets it.
    void unaHerramientaNoEntraEnElPuertoDelJuego_data()
    {
        QTest::addColumn<Usuario>("usuario");
        QTest::newRow("the game run by root") << Usuario::Root;
        QTest::newRow("the game run by an ordinary user") << Usuario::Corriente;
    }

    void unaHerramientaNoEntraEnElPuertoDelJuego()
    {
        QFETCH(Usuario, usuario);
        const PuertoDelPrograma puerto(true);
        QVERIFY(puerto.abierto);
        const QString &dispositivo = puerto.dispositivo;
        // The tool as root, which the port's exclusive mode does not stop.
        const auto herramientaEntra = [&] {
            return QProcess::execute(QStringLiteral("flock"),
                                     {QStringLiteral("--nonblock"), QStringLiteral("--conflict-exit-code"),
                                      QStringLiteral("7"), dispositivo, QStringLiteral("true")});
        };

        std::unique_ptr<Lado> lado;
        QProcess programa;
        auto alFinal = qScopeGuard([&] { acabar(programa); });
        if (usuario == Usuario::Root) {
            lado = std::make_unique<Lado>(dispositivo);
            QVERIFY(lado->w->Comm1.PortOpen());
        } else {
            arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo},
                     comoUsuarioCorriente);
            QVERIFY(programa.waitForStarted(5000));
            QVERIFY(QTest::qWaitFor([&] { return tieneAbierto(programa.processId(), dispositivo); }, 10000));
        }
        QVERIFY(bloqueadoConFlock(dispositivo));
        QCOMPARE(herramientaEntra(), 7);

        if (lado) {
            lado.reset();
        } else {
            programa.terminate();
            QVERIFY(programa.waitForFinished(5000));
        }
        QCOMPARE(herramientaEntra(), 0);
    }

    // A lock left by a program that no longer runs, which the game cannot
    // remove: made by another user, or in a folder mounted read-only, where
    // nobody can remove it, root included. The report names the file and
    // says which; it advises `sudo rm` only where that would work.
    void unBloqueoAbandonadoQueNoSePuedeBorrar_data()
    {
        QTest::addColumn<Usuario>("usuario");
        QTest::addColumn<bool>("soloLectura");
        QTest::newRow("another user's, in the usual folder") << Usuario::Corriente << false;
        QTest::newRow("in a read-only folder, as root") << Usuario::Root << true;
        QTest::newRow("in a read-only folder, as an ordinary user") << Usuario::Corriente << true;
    }

    void unBloqueoAbandonadoQueNoSePuedeBorrar()
    {
        QFETCH(Usuario, usuario);
        QFETCH(bool, soloLectura);
        const PuertoDelPrograma puerto(true);
        QVERIFY(puerto.abierto);
        const QString &dispositivo = puerto.dispositivo;
        const QString &bloqueo = puerto.bloqueo;
        QFile archivo(bloqueo);
        QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        archivo.write(QStringLiteral("%1\nserpientes\n%2\n").arg(muerto).arg(QSysInfo::machineHostName()).toUtf8());
        archivo.close();
        QCOMPARE(leerBloqueo(bloqueo).estado, Estado::Muerto);
        const QByteArray carpetaMontada = QFile::encodeName(carpetaSistema);
        if (soloLectura)
            QCOMPARE(::mount(nullptr, carpetaMontada.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr),
                     0);
        auto alFinalCarpeta = qScopeGuard([&] {
            if (soloLectura)
                ::mount(nullptr, carpetaMontada.constData(), nullptr, MS_BIND | MS_REMOUNT, nullptr);
        });

        QProcess programa;
        auto alFinalPrograma = qScopeGuard([&] { acabar(programa); });
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo},
                 usuario == Usuario::Corriente ? comoUsuarioCorriente : QString());
        QVERIFY(programa.waitForStarted(5000));
        const QString texto = mensajeDelPrograma(programa);
        QVERIFY2(texto.contains(QStringLiteral("No se pudo abrir el puerto serie:\n  %1\nSu archivo de bloqueo lo dejó "
                                               "un programa que ya no funciona, ")
                                    .arg(dispositivo)),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral(":\n  %1\n").arg(bloqueo)), qPrintable(texto));
        if (soloLectura) {
            QVERIFY2(texto.contains(QStringLiteral("nadie puede borrarlo: la carpeta de los archivos de bloqueo es de "
                                                   "solo lectura")),
                     qPrintable(texto));
            QVERIFY2(!texto.contains(QStringLiteral("sudo rm")), qPrintable(texto));
        } else {
            QVERIFY2(texto.contains(QStringLiteral("el sistema no deja a este usuario borrarlo:\n  %1\n").arg(bloqueo)),
                     qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("\n  sudo rm %1\n").arg(bloqueo)), qPrintable(texto));
        }
        QVERIFY(QFile::exists(bloqueo));
    }

    // The real program, on a lock that used to hang it for ever (a named
    // pipe) or eat memory without end (a link to /dev/zero): it reports at
    // once, naming the lock, and then waits at its box idle, its memory flat.
    void elProgramaNoSeCuelgaConUnBloqueoRaro_data()
    {
        QTest::addColumn<Clase>("clase");
        QTest::addColumn<QString>("dice");
        QTest::newRow("a named pipe") << Clase::Tuberia << "es una tubería con nombre (FIFO)";
        QTest::newRow("a link to /dev/zero") << Clase::Enlace << "es un enlace simbólico a /dev/zero";
    }

    void elProgramaNoSeCuelgaConUnBloqueoRaro()
    {
        QFETCH(Clase, clase);
        QFETCH(QString, dice);
        const PuertoDelPrograma puerto(false);
        const QString &dispositivo = puerto.dispositivo;
        const QString &bloqueo = puerto.bloqueo;
        const QByteArray ruta = QFile::encodeName(bloqueo);
        if (clase == Clase::Tuberia)
            QCOMPARE(::mkfifo(ruta.constData(), 0644), 0);
        else
            QCOMPARE(::symlink("/dev/zero", ruta.constData()), 0);

        QProcess programa;
        auto alFinalPrograma = qScopeGuard([&] { acabar(programa); });
        arrancar(programa, QStringLiteral(SERPIENTES_EJECUTABLE), {QStringLiteral("--port"), dispositivo});
        QVERIFY(programa.waitForStarted(5000));
        const QString texto = mensajeDelPrograma(programa);
        QVERIFY2(texto.contains(QStringLiteral("\n  %1\n").arg(bloqueo)), qPrintable(texto));
        QVERIFY2(texto.contains(dice), qPrintable(texto));

        // Once the box has settled and the program waits for events.
        const qint64 pid = programa.processId();
        QVERIFY(QTest::qWaitFor([&] { return esperaEventos(pid); }, 5000));
        const qint64 memoriaAntes = memoriaResidenteKb(pid);
        const double cpuAntes = cpuDe(pid);
        QTest::qWait(1000);
        QCOMPARE(programa.state(), QProcess::Running);
        const qint64 crecio = memoriaResidenteKb(pid) - memoriaAntes;
        const double cpu = cpuDe(pid) - cpuAntes;
        qInfo("in the second after the message: %lld KB more memory, %.2f s of CPU", crecio, cpu);
        QVERIFY2(crecio < 1024, qPrintable(QStringLiteral("%1 KB more in 1 s").arg(crecio)));
        QVERIFY2(cpu < 0.3, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(cpu)));
        QVERIFY(!tieneAbierto(pid, dispositivo));
    }

private:
    QProcess dormido;
    qint64 vivo = 0;
    qint64 muerto = 0;
    qint64 zombi = 0;      // ended, and never reaped
    QTemporaryDir datos;   // the file that a link in the lock folder points to
    QString archivoConPid; // a lock's content, naming the running process
    QTemporaryDir carpeta; // mounted over the system's lock folder
    QString carpetaSistema;
    bool carpetaPropia = false;
    QString razonSinCarpeta = QStringLiteral("the lock folder of the test's own could not be mounted");
};

QTEST_MAIN(PruebaBloqueos)
#include "tst_bloqueos.moc"
