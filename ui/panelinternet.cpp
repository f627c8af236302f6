// SPDX-License-Identifier: GPL-3.0-or-later

#include "panelinternet.h"

#include "link/transporteyaabierto.h"
#include "mensajes.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Keys under which recordar stores the servers and the relay user, and from which recordados reads
// them; the relay password is never written here, only to the desktop's keyring through
// guardarClave.
const QString claveStun = QStringLiteral("internet/stun");
const QString claveTurn = QStringLiteral("internet/turn");
const QString claveUsuarioTurn = QStringLiteral("internet/usuarioTurn");
// Port that leerDestino adds when the typed server has none. It applies to the STUN server and to
// the relay alike, so "turn.example.org" is looked up and then used as that address on 3478.
constexpr quint16 puertoStun = 3478;

// libnice's server is an IPv4 address, or an IPv6 one without a port: an
// IPv4 address where the name has one.
QHostAddress direccionPara(const QHostInfo &info)
{
    // Keeps the first address unless an IPv4 one comes later. For [v6a, v4b, v4c] it takes v6a,
    // then v4b, and stops replacing once it holds an IPv4 address. With no addresses it stays
    // null, which the caller reports as a server not found.
    QHostAddress direccion;
    for (const QHostAddress &una : info.addresses())
        if (direccion.isNull()
            || (una.protocol() == QAbstractSocket::IPv4Protocol
                && direccion.protocol() != QAbstractSocket::IPv4Protocol))
            direccion = una;
    return direccion;
}

// Text shown both in the password question and in Más opciones when no keyring answers; `porque`
// is the keyring's or the module's own reason.
QString textoSinLlavero(const QString &porque)
{
    return QStringLiteral(
               "No hay llavero del escritorio donde guardar la contraseña (%1): no se guarda, y se pide "
               "cada vez.")
        .arg(porque);
}

} // namespace

QString ServidoresInternet::stunPorDefecto()
{
    // The STUN server used when the settings hold no value for it.
    return QStringLiteral("stun.l.google.com:19302");
}

// The default applies only when the key is absent. A stored empty string stays empty and means no
// STUN server, so buscarServidor skips it.
ServidoresInternet ServidoresInternet::recordados(const QSettings &ajustes)
{
    ServidoresInternet servidores;
    servidores.stun = ajustes.value(claveStun, stunPorDefecto()).toString();
    servidores.turn = ajustes.value(claveTurn).toString();
    servidores.usuarioTurn = ajustes.value(claveUsuarioTurn).toString();
    return servidores;
}

// Writes all three values, empty ones included, so clearing a field in Más opciones is remembered
// as none.
void ServidoresInternet::recordar(QSettings &ajustes) const
{
    ajustes.setValue(claveStun, stun);
    ajustes.setValue(claveTurn, turn);
    ajustes.setValue(claveUsuarioTurn, usuarioTurn);
}

// ---------------------------------------------------------------------------

PanelInternet::PanelInternet(const Fuentes &fuentes, QWidget *parent)
    : QWidget(parent)
    , fuentes(fuentes)
{
    construir();
}

// Reset before soltar, so soltar finds no transport to close or defer; it then only aborts a
// pending lookup and deletes esperas with any keyring answer or password question still waiting.
PanelInternet::~PanelInternet()
{
    // Gone with the dialog: no signal of the transport is under way, and
    // no event loop may run again to delete it later.
    if (transporte)
        transporte->disconnect(this);
    transporte.reset();
    soltar();
}

// Every widget ends up in the layouts set on this panel, which makes the panel their parent.
void PanelInternet::construir()
{
    botonInvitar = new QPushButton(QStringLiteral("&Invitar"));
    botonUnirse = new QPushButton(QStringLiteral("&Unirse"));
    botonOpciones = new QPushButton(QStringLiteral("&Más opciones…"));
    paso = new QLabel;
    paso->setWordWrap(true);
    paso->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codigoPropio = new QLineEdit;
    codigoPropio->setReadOnly(true);
    botonCopiar = new QPushButton(QStringLiteral("Copi&ar"));
    etiquetaOtro = new QLabel;
    codigoOtro = new QLineEdit;
    etiquetaOtro->setBuddy(codigoOtro);
    // Enter plays, wherever the focus is, as everywhere in the dialog.
    for (QPushButton *boton : {botonInvitar, botonUnirse, botonOpciones, botonCopiar})
        boton->setAutoDefault(false);

    botonInvitar->setAccessibleName(QStringLiteral("Invitar"));
    botonUnirse->setAccessibleName(QStringLiteral("Unirse"));
    botonOpciones->setAccessibleName(QStringLiteral("Más opciones"));
    paso->setAccessibleName(QStringLiteral("Qué está pasando"));
    codigoPropio->setAccessibleName(QStringLiteral("Código para el otro jugador"));
    botonCopiar->setAccessibleName(QStringLiteral("Copiar"));
    codigoOtro->setAccessibleName(QStringLiteral("Código del otro jugador"));

    auto *botones = new QHBoxLayout;
    botones->addWidget(botonInvitar);
    botones->addWidget(botonUnirse);
    botones->addStretch();
    botones->addWidget(botonOpciones);
    auto *propio = new QHBoxLayout;
    propio->addWidget(codigoPropio, 1);
    propio->addWidget(botonCopiar);
    auto *otro = new QHBoxLayout;
    otro->addWidget(etiquetaOtro);
    otro->addWidget(codigoOtro, 1);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addLayout(botones);
    todo->addWidget(paso);
    todo->addLayout(propio);
    todo->addLayout(otro);

    connect(botonInvitar, &QPushButton::clicked, this, [this] { empezar(EleccionEnlace::Via::Invitar); });
    connect(botonUnirse, &QPushButton::clicked, this, [this] { empezar(EleccionEnlace::Via::Unirse); });
    connect(botonOpciones, &QPushButton::clicked, this, &PanelInternet::masOpciones);
    connect(botonCopiar, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(codigoPropio->text()); });
    // Starts idle with everything but the three buttons hidden; the empty reason emits no fallo.
    terminar({});
}

bool PanelInternet::enCurso() const
{
    // True while a host lookup is pending, or from the moment abrirTransporte creates a transport
    // until soltar or tomarTransporte takes it away.
    return busquedaServidor >= 0 || transporte;
}

// Each press starts over: soltar drops any earlier exchange, and ajustesUsados is rebuilt, so no
// server or password of the last attempt is reused. The new esperas object carries this exchange's
// keyring answers and password question, and soltar deletes it. With soloEsteEquipo set, UPnP is
// turned off and soloLocal on.
void PanelInternet::empezar(EleccionEnlace::Via papel)
{
    soltar();
    suPapel = papel;
    emit avanza();
    ajustesUsados = AjustesIce{};
    ajustesUsados.soloLocal = fuentes.soloEsteEquipo;
    ajustesUsados.upnp = !fuentes.soloEsteEquipo;
    ajustesUsados.mando = AjustesIce::Mando::Dialogo;
    esperas = new QObject(this);
    // Joining needs the other player's invitation, so its field is shown at once rather than after
    // this computer's own code arrives.
    if (papel == EleccionEnlace::Via::Unirse) {
        // The invitation comes first; this computer's addresses are looked
        // for meanwhile.
        pedirCodigoOtro(QStringLiteral("In&vitación:"));
        codigoOtro->setFocus();
    }
    // Starts the chain buscarServidor → buscarRelevo → buscarClave → abrirTransporte. Any step may
    // stop it through terminar, and steps that wait continue from their callback.
    buscarServidor();
}

void PanelInternet::buscarServidor()
{
    // No STUN lookup on this computer alone or when none is configured; ajustesUsados.servidorStun
    // then stays empty.
    if (fuentes.soloEsteEquipo || susServidores.stun.isEmpty()) {
        buscarRelevo();
        return;
    }
    buscarDireccion(susServidores.stun, Servidor::Stun, [this](const QString &direccion) {
        ajustesUsados.servidorStun = direccion;
        buscarRelevo();
    });
}

void PanelInternet::buscarRelevo()
{
    // Looked up even for the tests on this computer alone (the engine then
    // asks no server): the tests see the relay's settings reach it.
    if (susServidores.turn.isEmpty()) {
        abrirTransporte();
        return;
    }
    // A relay name that parses but has no user fails here, before any lookup. A name that does not
    // parse goes on to buscarDireccion, which reports it as not a server.
    if (leerDestino(susServidores.turn, puertoStun) && susServidores.usuarioTurn.isEmpty()) {
        terminar(QStringLiteral("Falta el usuario del servidor de retransmisión %1: escríbalo en Más opciones.")
                     .arg(susServidores.turn));
        return;
    }
    // Only once the relay's address is known are its user and password added to the settings; the
    // password comes next from buscarClave.
    buscarDireccion(susServidores.turn, Servidor::Turn, [this](const QString &direccion) {
        ajustesUsados.servidorTurn = direccion;
        ajustesUsados.usuarioTurn = susServidores.usuarioTurn;
        buscarClave();
    });
}

// Parses `texto` with 3478 as the default port, resolves the host and calls `hallada` with
// "address:port". If the host resolves to an IPv4 address, "turn.example.org" becomes that address
// followed by ":3478". A parse or lookup failure ends the exchange, and `hallada` is not called.
void PanelInternet::buscarDireccion(const QString &texto, Servidor cual,
                                    const std::function<void(const QString &)> &hallada)
{
    const bool esStun = cual == Servidor::Stun;
    const QString nombre = esStun ? QStringLiteral("servidor STUN") : QStringLiteral("servidor de retransmisión");
    const std::optional<Destino> servidor = leerDestino(texto, puertoStun);
    if (!servidor) {
        terminar(QStringLiteral("«%1» no es un %2: escriba un nombre o una dirección, como %3.example.org o "
                                "%3.example.org:3478, en Más opciones.")
                     .arg(texto, nombre, esStun ? QStringLiteral("stun") : QStringLiteral("turn")));
        return;
    }
    // Everything it needs is captured by value, because a name lookup calls it after this method
    // has returned. Clearing busquedaServidor first means soltar will not abort a lookup that has
    // already finished.
    const auto alEncontrar = [this, texto, nombre, puerto = servidor->puerto, hallada](const QHostInfo &info) {
        busquedaServidor = -1;
        const QHostAddress direccion = direccionPara(info);
        if (direccion.isNull()) {
            terminar(QStringLiteral("No se encontró el %1 %2 (%3). Compruebe la conexión a Internet, o corrija el "
                                    "servidor en Más opciones.")
                         .arg(nombre, texto, info.errorString()));
            return;
        }
        hallada(QStringLiteral("%1:%2").arg(direccion.toString()).arg(puerto));
    };
    // A numeric host is taken as it is: a QHostInfo is filled by hand and the callback runs at
    // once, with no lookup id stored.
    if (!QHostAddress(servidor->equipo).isNull()) {
        QHostInfo numerica;
        numerica.setAddresses({QHostAddress(servidor->equipo)});
        alEncontrar(numerica);
        return;
    }
    mostrarPaso(QStringLiteral("Buscando el %1 %2…").arg(nombre, servidor->equipo));
    // The id lets soltar abort the lookup; with the panel as receiver, no answer reaches a
    // destroyed panel.
    busquedaServidor = QHostInfo::lookupHost(servidor->equipo, this, alEncontrar);
}

void PanelInternet::buscarClave()
{
    // The remembered password is reused only when it belongs to the account now configured, and
    // only if it is not empty.
    if (cuentaClave == susServidores.cuentaTurn() && !claveTurn.isEmpty()) {
        ajustesUsados.claveTurn = claveTurn;
        abrirTransporte();
        return;
    }
    QString porque;
    FabricaInternet *fabrica = modulo(porque);
    if (!fabrica) {
        terminar(porque);
        return;
    }
    mostrarPaso(QStringLiteral("Buscando la contraseña del servidor de retransmisión en el llavero del escritorio…"));
    // The answer is tied to esperas, so soltar discards it if the exchange ends first. Any state
    // other than Hecho, or an empty password, leads to asking the player.
    fabrica->leerClave(susServidores.cuentaTurn(), esperas, [this](const RespuestaLlavero &llavero) {
        if (llavero.estado != RespuestaLlavero::Estado::Hecho || llavero.clave.isEmpty()) {
            pedirClave(llavero);
            return;
        }
        claveTurn = llavero.clave;
        cuentaClave = susServidores.cuentaTurn();
        ajustesUsados.claveTurn = claveTurn;
        abrirTransporte();
    });
}

// The panel does not wait for the question. The question is deleted when it closes, or when
// esperas dies because soltar ended the exchange.
void PanelInternet::pedirClave(const RespuestaLlavero &llavero)
{
    // Asked in a window of its own, which the panel does not wait for: the
    // exchange goes on once it is answered.
    auto *pregunta = new QInputDialog(this);
    connect(esperas, &QObject::destroyed, pregunta, &QObject::deleteLater);
    pregunta->setAttribute(Qt::WA_DeleteOnClose);
    pregunta->setWindowTitle(QStringLiteral("Servidor de retransmisión"));
    pregunta->setTextEchoMode(QLineEdit::Password);
    // Any state but SinLlavero means a keyring exists, so the typed password will be saved in it.
    const bool hayLlavero = llavero.estado != RespuestaLlavero::Estado::SinLlavero;
    const QString sobreLlavero
        = hayLlavero ? QStringLiteral("Se guardará en el llavero del escritorio.") : textoSinLlavero(llavero.porque);
    pregunta->setLabelText(QStringLiteral("Contraseña de %1 en el servidor de retransmisión %2:\n%3")
                               .arg(susServidores.usuarioTurn, susServidores.turn, sobreLlavero));
    pregunta->setAccessibleName(QStringLiteral("Contraseña del servidor de retransmisión"));
    mostrarPaso(QStringLiteral("Escriba la contraseña del servidor de retransmisión."));
    connect(pregunta, &QInputDialog::textValueSelected, this, [this, hayLlavero](const QString &texto) {
        // An empty answer ends the exchange with a reason; rejecting the question ends it
        // silently.
        if (texto.isEmpty()) {
            terminar(QStringLiteral("El servidor de retransmisión necesita una contraseña."));
            return;
        }
        // Sets claveTurn first, which the next line then copies into the transport's settings.
        guardarClave(texto.toUtf8(), hayLlavero);
        ajustesUsados.claveTurn = claveTurn;
        abrirTransporte();
    });
    connect(pregunta, &QDialog::rejected, this, [this] { terminar({}); });
    pregunta->open();
}

// Turns a failure to load the internet module into the start dialog's short reason, in `porque`,
// and a null result.
FabricaInternet *PanelInternet::modulo(QString &porque) const
{
    try {
        return &cargarModuloInternet(fuentes.carpetasModulo);
    } catch (const std::exception &error) {
        porque = informeDeFallo(error).razon;
        return nullptr;
    }
}

// The password is remembered for this account before any keyring call, so this session uses it
// even if saving fails. The save's answer is tied to the panel, not to esperas, so it survives the
// end of the exchange. Only SinLlavero is reported, through fallo.
void PanelInternet::guardarClave(const QByteArray &clave, bool enLlavero)
{
    claveTurn = clave;
    cuentaClave = susServidores.cuentaTurn();
    QString porque;
    FabricaInternet *fabrica = enLlavero ? modulo(porque) : nullptr;
    if (!fabrica)
        return;
    fabrica->guardarClave(cuentaClave, clave, this, [this](const RespuestaLlavero &llavero) {
        if (llavero.estado == RespuestaLlavero::Estado::SinLlavero)
            emit fallo(QStringLiteral("No se pudo guardar la contraseña en el llavero del escritorio (%1): se pedirá "
                                      "otra vez.")
                           .arg(llavero.porque));
    });
}

void PanelInternet::abrirTransporte()
{
    // suPapel is set by empezar before the chain that leads here runs.
    const auto papel
        = *suPapel == EleccionEnlace::Via::Invitar ? FabricaInternet::Papel::Invita : FabricaInternet::Papel::SeUne;
    try {
        // Creating the transport may throw, for example when the module does not load; the
        // exchange then ends with that reason.
        transporte = cargarModuloInternet(fuentes.carpetasModulo).crear(papel, ajustesUsados);
    } catch (const std::exception &error) {
        terminar(informeDeFallo(error).razon);
        return;
    }
    // These connections are what tomarTransporte and soltar remove with disconnect(this).
    connect(transporte.get(), &TransporteInternet::codigoPropio, this, &PanelInternet::alCodigoPropio);
    connect(transporte.get(), &TransporteInternet::codigoRechazado, this, &PanelInternet::rechazo);
    connect(transporte.get(), &TransporteInternet::buscando, this, &PanelInternet::alBuscarCamino);
    connect(transporte.get(), &Transporte::suceso, this, &PanelInternet::alSuceso);
    connect(transporte.get(), &Transporte::fallo, this, &PanelInternet::alFallar);
    if (papel == FabricaInternet::Papel::Invita)
        mostrarPaso(QStringLiteral("Buscando las direcciones de este equipo…"));
    else
        mostrarPaso(QStringLiteral("Pegue aquí la invitación que le envió el otro jugador, y pulse Jugar."));
    // The game window reads through a buffer of this size (its link's
    // InBufferSize); what arrives before the window opens waits in it.
    transporte->abrir(QString(), 1024);
    // ajustesUsados is dropped clean, but claveTurn keeps the password for the next exchange on
    // the same account.
    ajustesUsados.claveTurn.clear(); // the transport has it
}

// Called when the player presses Jugar. It returns a hint to show, or an empty string when the
// code was handed on or nothing is needed: nothing while a path is already being sought, a request
// to wait while no transport exists yet, and a request for the missing code while its field is
// hidden or empty.
QString PanelInternet::usarCodigo()
{
    if (!enCurso())
        return QStringLiteral(
            "Pulse Invitar para enviar una invitación al otro jugador, o Unirse si el otro jugador le envió una.");
    if (buscandoCamino)
        return {};
    const QString codigo = codigoOtro->text().trimmed();
    if (!codigo.isEmpty() && !transporte)
        return QStringLiteral("Un momento: aún se busca el servidor STUN.");
    if (codigoOtro->isHidden() || codigo.isEmpty())
        return *suPapel == EleccionEnlace::Via::Invitar
            ? QStringLiteral("Envíe la invitación al otro jugador, y pegue aquí la respuesta que le devuelva.")
            : QStringLiteral("Pegue aquí la invitación que le envió el otro jugador.");
    transporte->codigoDelOtro(codigo);
    return {};
}

// The own code is an invitation for the one who invites and an answer for the one who joins. The
// minutes use integer division: a vigencia of 600 seconds would read 10.
void PanelInternet::alCodigoPropio(const QString &codigo)
{
    emit avanza();
    mostrarCodigoPropio(codigo);
    if (*suPapel == EleccionEnlace::Via::Invitar) {
        mostrarPaso(QStringLiteral("Copie la invitación y envíela al otro jugador por cualquier chat (vale %1 "
                                   "minutos). Después pegue aquí su respuesta, y pulse Jugar.")
                        .arg(CodigoIce::vigencia / 60));
        pedirCodigoOtro(QStringLiteral("&Respuesta:"));
        codigoOtro->setFocus();
    } else {
        // Whoever joins has already used the invitation, so the field is locked and focus goes to
        // copying the answer.
        codigoOtro->setEnabled(false);
        botonCopiar->setFocus();
    }
}

void PanelInternet::alBuscarCamino()
{
    emit avanza();
    // From here usarCodigo returns nothing, so pressing Jugar again does not send the code a
    // second time.
    buscandoCamino = true;
    codigoOtro->setEnabled(false);
    mostrarPaso(*suPapel == EleccionEnlace::Via::Invitar
                    ? QStringLiteral("Buscando un camino hasta el otro equipo…")
                    : QStringLiteral("Copie la respuesta y envíela al otro jugador; la partida empieza cuando él "
                                     "la pegue. Buscando un camino hasta el otro equipo…"));
}

void PanelInternet::alSuceso(const SucesoEnlace &suceso)
{
    // The latest event is kept for tomarTransporte, which hands it to the game window. Only a
    // connection is announced here.
    ultimoSuceso = suceso;
    if (suceso.tipo != SucesoEnlace::Tipo::Conectado)
        return;
    mostrarPaso(QStringLiteral("Conectado con %1: la partida empieza.").arg(suceso.otroEquipo));
    emit conectado();
}

void PanelInternet::alFallar(std::exception_ptr causa)
{
    QString razon;
    try {
        // Rethrowing is the only way to reach the exception inside the pointer, whose text
        // informeDeFallo turns into the reason.
        std::rethrow_exception(causa);
    } catch (const std::exception &error) {
        razon = informeDeFallo(error).razon;
    }
    terminar(razon);
}

std::unique_ptr<Transporte> PanelInternet::tomarTransporte()
{
    // Nothing is handed over until the transport reports itself connected.
    if (!transporte || !transporte->conectado())
        return nullptr;
    // From here its signals belong to the new owner; the panel no longer reacts to them, and
    // enCurso becomes false unless a lookup is pending.
    transporte->disconnect(this);
    buscandoCamino = false;
    // std::exchange moves the last event into the wrapper and leaves the panel with none.
    return std::make_unique<TransporteYaAbierto>(std::move(transporte), std::exchange(ultimoSuceso, std::nullopt));
}

void PanelInternet::cancelar()
{
    // Silent: no reason, so no fallo.
    terminar({});
}

void PanelInternet::soltar()
{
    ultimoSuceso.reset();
    // An id of -1 means no lookup is pending.
    if (busquedaServidor >= 0)
        QHostInfo::abortHostLookup(busquedaServidor);
    busquedaServidor = -1;
    buscandoCamino = false;
    delete esperas; // no answer of the keyring, no question left for this exchange
    esperas = nullptr;
    if (transporte) {
        // Disconnecting before cerrar keeps any fallo emitted on closing from reaching alFallar,
        // and so terminar, again.
        transporte->disconnect(this);
        transporte->cerrar();
        // It may be the one telling of its end right now.
        transporte.release()->deleteLater();
    }
}

void PanelInternet::terminar(const QString &razon)
{
    // Everything but the three buttons goes back to hidden and empty. An empty reason ends
    // quietly, and any other reason is emitted as fallo after the reset.
    soltar();
    mostrarPaso({});
    codigoPropio->clear();
    codigoPropio->hide();
    botonCopiar->hide();
    codigoOtro->clear();
    codigoOtro->setEnabled(true);
    codigoOtro->hide();
    etiquetaOtro->hide();
    if (!razon.isEmpty())
        emit fallo(razon);
}

void PanelInternet::mostrarPaso(const QString &texto)
{
    paso->setText(texto);
    paso->setAccessibleDescription(texto);
    // An empty step hides the label rather than leaving a blank line.
    paso->setVisible(!texto.isEmpty());
}

void PanelInternet::mostrarCodigoPropio(const QString &codigo)
{
    codigoPropio->setText(codigo);
    // Starts the view at the code's beginning, since a long code does not fit the field.
    codigoPropio->setCursorPosition(0);
    codigoPropio->show();
    botonCopiar->show();
}

void PanelInternet::pedirCodigoOtro(const QString &etiqueta)
{
    etiquetaOtro->setText(etiqueta);
    etiquetaOtro->show();
    codigoOtro->clear();
    codigoOtro->setEnabled(true);
    codigoOtro->show();
}

// A modal dialog, run with exec inside this method. Its fields belong to the dialog through the
// form layout and are read only after Aceptar.
void PanelInternet::masOpciones()
{
    QDialog opciones(this);
    opciones.setWindowTitle(QStringLiteral("Más opciones"));
    const auto campo = [](const QString &texto, const QString &nombre, const QString &sinNada = {}) {
        auto *nuevo = new QLineEdit(texto);
        nuevo->setObjectName(nombre);
        nuevo->setPlaceholderText(sinNada);
        return nuevo;
    };
    const auto nota = [](const QString &texto) {
        auto *nueva = new QLabel(texto);
        nueva->setWordWrap(true);
        return nueva;
    };
    QLineEdit *stun = campo(susServidores.stun, QStringLiteral("servidorStun"), QStringLiteral("ninguno"));
    stun->setAccessibleName(QStringLiteral("Servidor STUN"));
    QLineEdit *turn = campo(susServidores.turn, QStringLiteral("servidorTurn"), QStringLiteral("ninguno"));
    turn->setAccessibleName(QStringLiteral("Servidor de retransmisión"));
    QLineEdit *usuario = campo(susServidores.usuarioTurn, QStringLiteral("usuarioTurn"));
    usuario->setAccessibleName(QStringLiteral("Usuario del servidor de retransmisión"));
    QLineEdit *clave = campo({}, QStringLiteral("claveTurn"));
    clave->setEchoMode(QLineEdit::Password);
    clave->setAccessibleName(QStringLiteral("Contraseña del servidor de retransmisión"));
    QLabel *sobreClave = nota({});
    sobreClave->setObjectName(QStringLiteral("notaClave"));
    sobreClave->setAccessibleName(QStringLiteral("Sobre la contraseña"));
    const auto decirDeClave = [sobreClave](const QString &texto) {
        sobreClave->setText(texto);
        sobreClave->setAccessibleDescription(texto);
    };
    // Prefilled with the remembered password only if it belongs to the configured account.
    if (cuentaClave == susServidores.cuentaTurn())
        clave->setText(QString::fromUtf8(claveTurn));

    // Whether the desktop's keyring keeps the password, and the one it
    // keeps, as soon as it answers; meanwhile the player may type.
    bool hayLlavero = true; // until it says otherwise
    // Once the player has typed a password, a later keyring answer does not overwrite it.
    bool claveEscrita = false;
    connect(clave, &QLineEdit::textEdited, &opciones, [&claveEscrita] { claveEscrita = true; });
    QString porque;
    if (FabricaInternet *fabrica = modulo(porque)) {
        decirDeClave(QStringLiteral("Mirando el llavero del escritorio…"));
        // The callback writes into this method's locals by reference and into the dialog's
        // widgets.
        fabrica->leerClave(susServidores.cuentaTurn(), &opciones, [&](const RespuestaLlavero &llavero) {
            hayLlavero = llavero.estado != RespuestaLlavero::Estado::SinLlavero;
            decirDeClave(hayLlavero ? QStringLiteral("La contraseña se guarda en el llavero del escritorio.")
                                    : textoSinLlavero(llavero.porque));
            if (llavero.estado == RespuestaLlavero::Estado::Hecho && !claveEscrita)
                clave->setText(QString::fromUtf8(llavero.clave));
        });
    } else {
        // Without the module the keyring cannot be reached; a typed password is then kept only for
        // this session.
        hayLlavero = false;
        decirDeClave(textoSinLlavero(porque));
    }

    auto *botones
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults);
    connect(botones, &QDialogButtonBox::accepted, &opciones, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &opciones, &QDialog::reject);
    // Restoring defaults only resets the STUN field; the relay fields keep what was typed.
    connect(botones->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, stun,
            [stun] { stun->setText(ServidoresInternet::stunPorDefecto()); });
    auto *formulario = new QFormLayout(&opciones);
    const auto fila = [formulario](const QString &etiqueta, QWidget *campo) {
        auto *nombre = new QLabel(etiqueta);
        nombre->setBuddy(campo);
        formulario->addRow(nombre, campo);
    };
    fila(QStringLiteral("Servidor &STUN:"), stun);
    formulario->addRow(nota(QStringLiteral(
        "El servidor STUN dice a este equipo qué dirección ve Internet de él. Nombre o dirección, con :PUERTO si "
        "no es el 3478; vacío: ninguno.")));
    fila(QStringLiteral("Servidor de &retransmisión (TURN):"), turn);
    fila(QStringLiteral("&Usuario:"), usuario);
    fila(QStringLiteral("&Contraseña:"), clave);
    formulario->addRow(nota(QStringLiteral(
        "Cuando ningún camino directo une los dos equipos, la partida pasa por un servidor de retransmisión: el "
        "suyo o uno que le dé una cuenta. Nombre o dirección, con :PUERTO si no es el 3478; vacío: ninguno.")));
    formulario->addRow(sobreClave);
    formulario->addRow(botones);
    // Cancelling changes nothing: no servers, no password.
    if (opciones.exec() != QDialog::Accepted)
        return;
    // Spaces around the values are trimmed before they are saved in the application's default
    // QSettings.
    susServidores.stun = stun->text().trimmed();
    susServidores.turn = turn->text().trimmed();
    susServidores.usuarioTurn = usuario->text().trimmed();
    QSettings ajustes;
    susServidores.recordar(ajustes);
    // A typed password replaces the remembered one and goes to the keyring when one exists.
    // Otherwise a changed account drops the old password, which buscarClave will then look for
    // again.
    if (claveEscrita)
        guardarClave(clave->text().toUtf8(), hayLlavero);
    else if (cuentaClave != susServidores.cuentaTurn())
        claveTurn.clear(); // another account: its password is read from the keyring, or asked for
}
