// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "codigoice.h"
#include "transporte.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTimer>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

// Across the internet, with nothing to set on a router: the two players send
// each other two codes by any chat, and ICE finds a path between the two
// computers, direct where the routers let it, through a relay where they do
// not. The engine lives in a module that the program loads only when this
// way is chosen (so that a game over a cable loads nothing of it); what the
// codes carry and when they are good is the program's, here.
//
// The player who invites gets the invitation to send as soon as this
// computer's candidates are found, and pastes the answer that comes back;
// the player who joins pastes the invitation and gets the answer to send
// back. With both codes in, ICE searches for a path for `plazoBusqueda`;
// once it has one, the link is the network game's: the same bytes, the same
// report of a lost link.

// Where ICE looks for this computer's addresses.
struct AjustesIce
{
    // Only this computer's loopback address, no STUN server and no port
    // opened on a router (UPnP): what the tests use.
    bool soloLocal = false;
    QString servidorStun; // a numeric address, with ":PORT" when not 3478; empty: none
    bool upnp = true;
    // A relay (TURN), the last resort where no direct path exists: a numeric
    // address as for STUN, and its account. The password is a secret: read
    // where no other user sees it, never from the command line.
    QString servidorTurn; // empty: none
    QString usuarioTurn;
    QByteArray claveTurn;
    // Where the player sets a relay, told when no path is found: the start
    // dialog's "Más opciones", or the command line's --turn.
    enum class Mando { LineaDeOrdenes, Dialogo };
    Mando mando = Mando::LineaDeOrdenes;
};

// What the desktop's keyring answered: the relay's password is kept there,
// never in the settings file. Without a keyring (none runs, or the desktop
// offers none), the player types it each time.
struct RespuestaLlavero
{
    enum class Estado { Hecho, NoEsta, SinLlavero };
    Estado estado = Estado::SinLlavero;
    QByteArray clave; // what was read
    QString porque;   // SinLlavero: the keyring's words
};
using AlResponderLlavero = std::function<void(const RespuestaLlavero &)>;

// A numeric server address ("ADDRESS", "ADDRESS:PORT", "[IPv6]:PORT") split
// into its address and port, 3478 when it names none.
struct ServidorIce
{
    QString direccion;
    quint16 puerto = 3478;
};
ServidorIce leerServidorIce(const QString &texto);

class TransporteInternet;

// What the module gives the program.
class FabricaInternet
{
public:
    enum class Papel { Invita, SeUne };

    virtual ~FabricaInternet() = default;
    // Why this program cannot use the module (its event loop is not GLib's,
    // in which the engine runs); nothing when it can.
    virtual std::optional<QString> problema() const = 0;
    virtual std::unique_ptr<TransporteInternet> crear(Papel papel, const AjustesIce &ajustes) = 0;

    // The password of the relay's `cuenta` (USER@SERVER) in the desktop's
    // keyring: read, or written (an empty one is taken out). The keyring
    // answers later, on the event loop, through `alResponder`, as long as
    // `contexto` lives; the window never waits for it.
    virtual void leerClave(const QString &cuenta, QObject *contexto, AlResponderLlavero alResponder) = 0;
    virtual void guardarClave(const QString &cuenta, const QByteArray &clave, QObject *contexto,
                              AlResponderLlavero alResponder)
        = 0;
};

#define FabricaInternet_iid "io.github.serpientes.Serpientes.FabricaInternet/2"
Q_DECLARE_INTERFACE(FabricaInternet, FabricaInternet_iid)

// The module's file, and the program's own folder for modules: the folder
// of the program itself (a build tree), then the one it was installed with.
// Never a folder taken from the environment.
QString nombreModuloInternet();
QStringList carpetasModuloInternet();

// Loads the module from `carpetas`. Throws ErrorRed when it cannot be used:
// missing, broken, or refusing this program.
FabricaInternet &cargarModuloInternet(const QStringList &carpetas = carpetasModuloInternet());

// The bytes of the game once ICE has a path: what arrived, up to the read
// buffer's size (more is lost, as on a serial port whose buffer overflows),
// and what is written goes to the transport.
class CanalInternet : public QIODevice
{
    Q_OBJECT

public:
    explicit CanalInternet(TransporteInternet &transporte);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return recibidos.size() + QIODevice::bytesAvailable(); }
    void recibir(const QByteArray &bytes, qint64 limite);

protected:
    qint64 readData(char *datos, qint64 maximo) override;
    qint64 writeData(const char *datos, qint64 cuantos) override;

private:
    TransporteInternet &transporte;
    QByteArray recibidos;
};

// The link over ICE. The codes and their checks, the timers and the game's
// channel are here; the module's subclass runs the engine.
class TransporteInternet : public Transporte
{
    Q_OBJECT

public:
    static constexpr int plazoBusqueda = 30000; // ms: both codes in, until a path is found

    TransporteInternet(FabricaInternet::Papel papel, const AjustesIce &ajustes);
    ~TransporteInternet() override;

    FabricaInternet::Papel papel() const { return suPapel; }
    // Where ICE looks for this computer's addresses, as the transport got them.
    const AjustesIce &ajustes() const { return susAjustes; }

    void abrir(const QString &dispositivo, qint64 bufferLectura) override;
    void cerrar() override;
    bool abierto() const override { return estaAbierto; }
    QIODevice *canal() const override;
    bool escribir(const QByteArray &bytes) override;
    QString otroExtremo(const QString &dispositivo) const override;

    // The other player's code, as pasted: the answer for the one who
    // invited, the invitation for the one who joins. A code that cannot be
    // used is told by codigoRechazado, and another may be pasted.
    void codigoDelOtro(const QString &texto);
    // No code will come from the other player any more (the terminal closed):
    // if one was still awaited, the link fails.
    void sinMasCodigos();

    // ICE has a path, and the game runs on it.
    bool conectado() const { return enPartida; }
    QString otroEquipo() const { return direccionDelOtro; }

signals:
    // This side's code, to send to the other player.
    void codigoPropio(const QString &texto);
    // The other's code could not be used: why, in words for the player.
    void codigoRechazado(const QString &razon);
    // Both codes are in: ICE searches for a path.
    void buscando();

protected:
    // The engine's part. Starts finding this computer's candidates under
    // `credenciales`; reports them through candidatosEncontrados.
    virtual void empezarBusqueda(const DescripcionIce &credenciales) = 0;
    // Starts the connectivity checks against the other computer.
    virtual void conectarCon(const DescripcionIce &otro) = 0;
    // Sends over the path found; how many bytes it took.
    virtual qint64 enviar(const QByteArray &bytes) = 0;
    // Stops the engine and lets every socket go.
    virtual void parar() = 0;

    // No path found, neither direct nor through a relay, and what the
    // player can do about it.
    QString razonSinCamino() const;

    // The engine's reports.
    void candidatosEncontrados(const QList<CandidatoIce> &candidatos);
    void caminoEncontrado(const QString &otro);
    void recibido(const QByteArray &bytes);
    // No path (before the game), or the path is gone (during it); the
    // engine's words.
    void caminoPerdido(const QString &razon);

private:
    friend class CanalInternet;

    void intentarResponder();
    void empezarAConectar(const DescripcionIce &otro);
    void fallar(const QString &razon);
    void contar(SucesoEnlace::Tipo tipo);

    FabricaInternet::Papel suPapel;
    AjustesIce susAjustes;
    qint64 bufferLectura = 0;
    bool estaAbierto = false;
    bool enPartida = false;
    bool llegoAlgo = false;
    DescripcionIce propia;
    bool candidatosListos = false;
    std::optional<CodigoIce> invitacion; // the own one, or the other's
    bool codigosCompletos = false;
    QString direccionDelOtro;
    std::unique_ptr<CanalInternet> dispositivo;
    QByteArray retenido; // written before the path existed
    QTimer plazo;
    QTimer caducidad;
};
