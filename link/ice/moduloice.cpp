// SPDX-License-Identifier: GPL-3.0-or-later

// The module of the game across the internet: the link over libnice, in its
// reliable mode (a stream like TCP's, over UDP) on one stream of one
// component. libnice runs in GLib's default main context, which Qt's event
// loop dispatches on Linux: no thread of its own, no polling.
//
// The module holds none of the game's code: the link's classes are the
// program's, which exports them to it.

// GLib's headers first: they name struct members "signals", which Qt's
// headers make a keyword.
#include <nice/agent.h>

#include "link/transporteinternet.h"

#include <qt6keychain/keychain.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <cstring>

namespace {

constexpr guint componente = 1;

// How often the addresses found are kept alive while the invitation waits
// for its answer: home routers forget a mapping that carries nothing for
// some 30 s, and then the addresses in the invitation lead nowhere.
constexpr std::chrono::seconds intervaloMantener(15);

// A STUN Binding Indication (a message that asks for no answer): the
// keepalive that ICE sends to a server to keep a router's mapping.
QByteArray indicacionStun()
{
    QByteArray mensaje(20, '\0');
    auto *bytes = reinterpret_cast<uchar *>(mensaje.data());
    bytes[0] = 0x00; // type: Binding Indication
    bytes[1] = 0x11;
    bytes[4] = 0x21; // the magic cookie; the length (bytes 2 and 3) stays 0
    bytes[5] = 0x12;
    bytes[6] = 0xA4;
    bytes[7] = 0x42;
    for (int i = 8; i < 20; ++i) // the transaction's id
        bytes[i] = uchar(QRandomGenerator::global()->bounded(256));
    return mensaje;
}

// A server's address for GIO; null when it is no numeric address.
GSocketAddress *direccionServidor(const QString &texto)
{
    const ServidorIce servidor = leerServidorIce(texto);
    return g_inet_socket_address_new_from_string(servidor.direccion.toLatin1().constData(), servidor.puerto);
}

CandidatoIce::Tipo tipoCandidato(NiceCandidateType tipo)
{
    switch (tipo) {
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE:
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: return CandidatoIce::Tipo::Reflejado;
    case NICE_CANDIDATE_TYPE_RELAYED: return CandidatoIce::Tipo::Retransmitido;
    case NICE_CANDIDATE_TYPE_HOST: break;
    }
    return CandidatoIce::Tipo::Anfitrion;
}

NiceCandidateType tipoNice(CandidatoIce::Tipo tipo)
{
    switch (tipo) {
    case CandidatoIce::Tipo::Reflejado: return NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE;
    case CandidatoIce::Tipo::Retransmitido: return NICE_CANDIDATE_TYPE_RELAYED;
    case CandidatoIce::Tipo::Anfitrion: break;
    }
    return NICE_CANDIDATE_TYPE_HOST;
}

QString textoDireccion(const NiceAddress &direccion)
{
    char texto[NICE_ADDRESS_STRING_LEN] = {};
    nice_address_to_string(&direccion, texto);
    return QString::fromLatin1(texto);
}

class TransporteIce : public TransporteInternet
{
public:
    TransporteIce(FabricaInternet::Papel papel, const AjustesIce &ajustes)
        : TransporteInternet(papel, ajustes)
    {
        mantener.setInterval(intervaloMantener);
        connect(&mantener, &QTimer::timeout, this, &TransporteIce::mantenerVivas);
    }
    ~TransporteIce() override { parar(); }

protected:
    void empezarBusqueda(const DescripcionIce &credenciales) override
    {
        agente = nice_agent_new_full(g_main_context_default(), NICE_COMPATIBILITY_RFC5245,
                                     NiceAgentOption(NICE_AGENT_OPTION_RELIABLE | NICE_AGENT_OPTION_CONSENT_FRESHNESS));
        g_object_set(agente, "controlling-mode", papel() == FabricaInternet::Papel::Invita, "upnp",
                     gboolean(ajustes().upnp && !ajustes().soloLocal), "ice-tcp", FALSE, nullptr);
        // The one who joins starts its checks as it writes the answer, but
        // the other player's come only once the answer has crossed a chat
        // and been pasted: libnice would give up 5 s after its own checks
        // failed. It waits as long as the link's own search instead, which
        // bounds it, and meanwhile takes the checks that come.
        if (papel() == FabricaInternet::Papel::SeUne)
            g_object_set(agente, "idle-timeout", guint(plazoBusqueda), nullptr);
        if (ajustes().soloLocal) {
            NiceAddress local;
            nice_address_init(&local);
            nice_address_set_from_string(&local, "127.0.0.1");
            nice_agent_add_local_address(agente, &local);
        } else if (!ajustes().servidorStun.isEmpty()) {
            const ServidorIce stun = leerServidorIce(ajustes().servidorStun);
            g_object_set(agente, "stun-server", stun.direccion.toLatin1().constData(), "stun-server-port",
                         uint(stun.puerto), nullptr);
        }
        g_signal_connect(agente, "candidate-gathering-done", G_CALLBACK(&TransporteIce::alReunir), this);
        g_signal_connect(agente, "component-state-changed", G_CALLBACK(&TransporteIce::alCambiarEstado), this);
        g_signal_connect(agente, "reliable-transport-writable", G_CALLBACK(&TransporteIce::alPoderEscribir), this);
        stream = nice_agent_add_stream(agente, 1);
        nice_agent_set_stream_name(agente, stream, "application");
        nice_agent_set_local_credentials(agente, stream, credenciales.usuario.constData(),
                                         credenciales.clave.constData());
        if (!ajustes().soloLocal && !ajustes().servidorTurn.isEmpty()) {
            const ServidorIce turn = leerServidorIce(ajustes().servidorTurn);
            nice_agent_set_relay_info(agente, stream, componente, turn.direccion.toLatin1().constData(), turn.puerto,
                                      ajustes().usuarioTurn.toUtf8().constData(), ajustes().claveTurn.constData(),
                                      NICE_RELAY_TYPE_TURN_UDP);
        }
        // Before gathering: libnice reads nothing on a component (no STUN
        // answer either) until something receives on it.
        nice_agent_attach_recv(agente, stream, componente, g_main_context_default(), &TransporteIce::alRecibir, this);
        if (!nice_agent_gather_candidates(agente, stream)) {
            QMetaObject::invokeMethod(
                this, [this] { caminoPerdido(QStringLiteral("no se encontró ninguna dirección de este equipo")); },
                Qt::QueuedConnection);
        }
    }

    void conectarCon(const DescripcionIce &otro) override
    {
        if (!agente)
            return;
        // From here libnice keeps them alive itself, by its checks.
        dejarDeMantener();
        nice_agent_set_remote_credentials(agente, stream, otro.usuario.constData(), otro.clave.constData());
        GSList *lista = nullptr;
        for (const CandidatoIce &candidato : otro.candidatos) {
            NiceCandidate *nuevo = nice_candidate_new(tipoNice(candidato.tipo));
            nuevo->stream_id = stream;
            nuevo->component_id = componente;
            nuevo->transport = NICE_CANDIDATE_TRANSPORT_UDP;
            nuevo->priority = candidato.prioridad;
            nice_address_set_from_string(&nuevo->addr, candidato.direccion.toString().toLatin1().constData());
            nice_address_set_port(&nuevo->addr, candidato.puerto);
            std::strncpy(nuevo->foundation, candidato.fundamento.constData(), NICE_CANDIDATE_MAX_FOUNDATION - 1);
            lista = g_slist_append(lista, nuevo);
        }
        const int aceptados = nice_agent_set_remote_candidates(agente, stream, componente, lista);
        g_slist_free_full(lista, reinterpret_cast<GDestroyNotify>(&nice_candidate_free));
        if (aceptados <= 0)
            QMetaObject::invokeMethod(
                this,
                [this] { caminoPerdido(QStringLiteral("el código del otro equipo no trae ninguna dirección útil")); },
                Qt::QueuedConnection);
    }

    qint64 enviar(const QByteArray &bytes) override
    {
        if (!agente)
            return -1;
        porEnviar += bytes;
        vaciar();
        return bytes.size();
    }

    void parar() override
    {
        dejarDeMantener();
        if (!agente)
            return;
        NiceAgent *viejo = agente;
        agente = nullptr;
        g_signal_handlers_disconnect_by_data(viejo, this);
        nice_agent_attach_recv(viejo, stream, componente, g_main_context_default(), nullptr, nullptr);
        nice_agent_remove_stream(viejo, stream);
        // The relay's allocation is given back to the server rather than
        // left to expire there (it counts against the account's quota);
        // the agent goes once that is done.
        nice_agent_close_async(
            viejo, [](GObject *cerrado, GAsyncResult *, gpointer) { g_object_unref(cerrado); }, nullptr);
        porEnviar.clear();
    }

private:
    static void alReunir(NiceAgent *agente, guint stream, gpointer datos)
    {
        QList<CandidatoIce> candidatos;
        GSList *locales = nice_agent_get_local_candidates(agente, stream, componente);
        for (GSList *uno = locales; uno; uno = uno->next) {
            const auto *nice = static_cast<const NiceCandidate *>(uno->data);
            if (nice->transport != NICE_CANDIDATE_TRANSPORT_UDP)
                continue;
            CandidatoIce candidato;
            candidato.tipo = tipoCandidato(nice->type);
            candidato.direccion = QHostAddress(textoDireccion(nice->addr));
            candidato.puerto = quint16(nice_address_get_port(&nice->addr));
            candidato.prioridad = nice->priority;
            candidato.fundamento = QByteArray(nice->foundation);
            candidatos << candidato;
        }
        g_slist_free_full(locales, reinterpret_cast<GDestroyNotify>(&nice_candidate_free));
        // The link reacts in Qt's own turn, never inside libnice's signal,
        // since it may stop the agent that emits it.
        auto *yo = static_cast<TransporteIce *>(datos);
        QMetaObject::invokeMethod(
            yo,
            [yo, candidatos] {
                yo->empezarAMantener();
                yo->candidatosEncontrados(candidatos);
            },
            Qt::QueuedConnection);
    }

    // Until the other player's code comes, libnice sends nothing (its own
    // keepalives start with its checks): the routers would forget the
    // mappings that the servers saw, and the addresses in the invitation
    // would lead nowhere. So each socket of this computer's own addresses
    // sends a keepalive to each server, as ICE keeps candidates alive.
    void empezarAMantener()
    {
        dejarDeMantener();
        if (!agente || ajustes().soloLocal)
            return;
        for (const QString &servidor : {ajustes().servidorStun, ajustes().servidorTurn})
            if (!servidor.isEmpty())
                if (GSocketAddress *direccion = direccionServidor(servidor))
                    servidores << direccion;
        sockets = nice_agent_get_sockets(agente, stream, componente);
        if (!servidores.isEmpty() && sockets && sockets->len > 0 && !mantener.isActive())
            mantener.start();
    }

    void mantenerVivas()
    {
        const QByteArray indicacion = indicacionStun();
        for (guint i = 0; sockets && i < sockets->len; ++i) {
            auto *socket = static_cast<GSocket *>(g_ptr_array_index(sockets, i));
            if (g_socket_get_socket_type(socket) != G_SOCKET_TYPE_DATAGRAM)
                continue;
            for (GSocketAddress *servidor : std::as_const(servidores)) {
                if (g_socket_address_get_family(servidor) != g_socket_get_family(socket))
                    continue;
                // A socket that cannot send now tries again next turn.
                g_socket_send_to(socket, servidor, indicacion.constData(), gsize(indicacion.size()), nullptr, nullptr);
            }
        }
    }

    void dejarDeMantener()
    {
        mantener.stop();
        if (sockets)
            g_ptr_array_unref(sockets);
        sockets = nullptr;
        for (GSocketAddress *servidor : std::as_const(servidores))
            g_object_unref(servidor);
        servidores.clear();
    }

    // What the stream's window did not take yet goes as it opens.
    void vaciar()
    {
        while (agente && !porEnviar.isEmpty()) {
            const gint enviados
                = nice_agent_send(agente, stream, componente, guint(porEnviar.size()), porEnviar.constData());
            if (enviados <= 0)
                return; // the rest once libnice says the stream is writable again
            porEnviar.remove(0, enviados);
        }
    }

    // The path is there once the reliable stream over it is open (told once,
    // as it opens, then each time it can take more after a full window):
    // before that, libnice takes nothing to send, and a component may be
    // connected for a while without being ready, while better pairs are
    // still being checked.
    static void alPoderEscribir(NiceAgent *agente, guint stream, guint, gpointer datos)
    {
        auto *yo = static_cast<TransporteIce *>(datos);
        NiceCandidate *local = nullptr, *otro = nullptr;
        QString direccion = QStringLiteral("el otro equipo por Internet");
        if (nice_agent_get_selected_pair(agente, stream, componente, &local, &otro) && otro)
            direccion = textoDireccion(otro->addr);
        QMetaObject::invokeMethod(
            yo,
            [yo, direccion] {
                yo->caminoEncontrado(direccion);
                yo->vaciar();
            },
            Qt::QueuedConnection);
    }

    static void alCambiarEstado(NiceAgent *, guint, guint, guint estado, gpointer datos)
    {
        auto *yo = static_cast<TransporteIce *>(datos);
        if (estado == NICE_COMPONENT_STATE_FAILED) {
            QMetaObject::invokeMethod(
                yo,
                [yo] {
                    yo->caminoPerdido(yo->conectado() ? QStringLiteral("el otro equipo dejó de responder")
                                                      : yo->razonSinCamino());
                },
                Qt::QueuedConnection);
        }
    }

    static void alRecibir(NiceAgent *, guint, guint, guint largo, gchar *bytes, gpointer datos)
    {
        auto *yo = static_cast<TransporteIce *>(datos);
        const QByteArray llegados(bytes, qsizetype(largo));
        QMetaObject::invokeMethod(
            yo, [yo, llegados] { yo->recibido(llegados); }, Qt::QueuedConnection);
    }

    NiceAgent *agente = nullptr;
    QByteArray porEnviar; // written, not taken by the stream yet
    QTimer mantener;
    GPtrArray *sockets = nullptr; // libnice's, of this stream's one component
    QList<GSocketAddress *> servidores;
    guint stream = 0;
};

// The relay's password in the desktop's keyring (through D-Bus, which only
// this module loads). Every failure but a password not there yet means the
// keyring cannot keep it: the player types it each time.
const QString servicioLlavero = QStringLiteral("serpientes");

void preguntarAlLlavero(QKeychain::Job *trabajo, QObject *contexto, AlResponderLlavero alResponder)
{
    trabajo->setInsecureFallback(false); // never a file in the clear
    QObject::connect(trabajo, &QKeychain::Job::finished, contexto, [alResponder](QKeychain::Job *hecho) {
        RespuestaLlavero respuesta;
        switch (hecho->error()) {
        case QKeychain::NoError:
            respuesta.estado = RespuestaLlavero::Estado::Hecho;
            if (auto *lectura = qobject_cast<QKeychain::ReadPasswordJob *>(hecho))
                respuesta.clave = lectura->binaryData();
            break;
        case QKeychain::EntryNotFound: respuesta.estado = RespuestaLlavero::Estado::NoEsta; break;
        default:
            respuesta.estado = RespuestaLlavero::Estado::SinLlavero;
            respuesta.porque = hecho->errorString();
            break;
        }
        alResponder(respuesta);
    });
    trabajo->start(); // it deletes itself once it has answered
}

} // namespace

class ModuloIce
    : public QObject
    , public FabricaInternet
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FabricaInternet_iid)
    Q_INTERFACES(FabricaInternet)

public:
    std::optional<QString> problema() const override
    {
        // Without GLib's loop under Qt's, nothing would ever run libnice.
        const QAbstractEventDispatcher *bucle = QAbstractEventDispatcher::instance();
        if (bucle && bucle->inherits("QEventDispatcherGlib"))
            return std::nullopt;
        return QStringLiteral(
            "el juego por Internet necesita el bucle de eventos de GLib, y este programa corre sin él "
            "(¿QT_NO_GLIB=1 en el entorno?); quite esa variable y vuelva a abrir el juego");
    }

    std::unique_ptr<TransporteInternet> crear(Papel papel, const AjustesIce &ajustes) override
    {
        return std::make_unique<TransporteIce>(papel, ajustes);
    }

    void leerClave(const QString &cuenta, QObject *contexto, AlResponderLlavero alResponder) override
    {
        auto *lectura = new QKeychain::ReadPasswordJob(servicioLlavero);
        lectura->setKey(cuenta);
        preguntarAlLlavero(lectura, contexto, std::move(alResponder));
    }

    void guardarClave(const QString &cuenta, const QByteArray &clave, QObject *contexto,
                      AlResponderLlavero alResponder) override
    {
        if (clave.isEmpty()) {
            auto *borrado = new QKeychain::DeletePasswordJob(servicioLlavero);
            borrado->setKey(cuenta);
            preguntarAlLlavero(borrado, contexto, std::move(alResponder));
            return;
        }
        auto *escritura = new QKeychain::WritePasswordJob(servicioLlavero);
        escritura->setKey(cuenta);
        escritura->setBinaryData(clave);
        preguntarAlLlavero(escritura, contexto, std::move(alResponder));
    }
};

#include "moduloice.moc"
