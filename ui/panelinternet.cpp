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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString claveStun = QStringLiteral("internet/stun");
constexpr quint16 puertoStun = 3478;

} // namespace

QString ServidoresInternet::stunPorDefecto()
{
    return QStringLiteral("stun.l.google.com:19302");
}

ServidoresInternet ServidoresInternet::recordados(const QSettings &ajustes)
{
    ServidoresInternet servidores;
    servidores.stun = ajustes.value(claveStun, stunPorDefecto()).toString();
    return servidores;
}

void ServidoresInternet::recordar(QSettings &ajustes) const
{
    ajustes.setValue(claveStun, stun);
}

// ---------------------------------------------------------------------------

PanelInternet::PanelInternet(const Fuentes &fuentes, QWidget *parent)
    : QWidget(parent)
    , fuentes(fuentes)
{
    construir();
}

PanelInternet::~PanelInternet()
{
    // Gone with the dialog: no signal of the transport is under way, and
    // no event loop may run again to delete it later.
    if (transporte)
        transporte->disconnect(this);
    transporte.reset();
    soltar();
}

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
    terminar({});
}

bool PanelInternet::enCurso() const
{
    return busquedaServidor >= 0 || transporte;
}

void PanelInternet::empezar(EleccionEnlace::Via papel)
{
    soltar();
    suPapel = papel;
    emit avanza();
    ajustesUsados = AjustesIce{};
    ajustesUsados.soloLocal = fuentes.soloEsteEquipo;
    ajustesUsados.upnp = !fuentes.soloEsteEquipo;
    if (papel == EleccionEnlace::Via::Unirse) {
        // The invitation comes first; this computer's addresses are looked
        // for meanwhile.
        pedirCodigoOtro(QStringLiteral("In&vitación:"));
        codigoOtro->setFocus();
    }
    buscarServidor();
}

void PanelInternet::buscarServidor()
{
    if (fuentes.soloEsteEquipo || susServidores.stun.isEmpty()) {
        abrirTransporte();
        return;
    }
    const std::optional<Destino> servidor = leerDestino(susServidores.stun, puertoStun);
    if (!servidor) {
        terminar(QStringLiteral("«%1» no es un servidor STUN: escriba un nombre o una dirección, como "
                                "stun.example.org o stun.example.org:3478, en Más opciones.")
                     .arg(susServidores.stun));
        return;
    }
    if (!QHostAddress(servidor->equipo).isNull()) {
        QHostInfo numerica;
        numerica.setAddresses({QHostAddress(servidor->equipo)});
        alEncontrarServidor(numerica);
        return;
    }
    mostrarPaso(QStringLiteral("Buscando el servidor STUN %1…").arg(servidor->equipo));
    busquedaServidor = QHostInfo::lookupHost(servidor->equipo, this, &PanelInternet::alEncontrarServidor);
}

void PanelInternet::alEncontrarServidor(const QHostInfo &info)
{
    busquedaServidor = -1;
    const std::optional<Destino> servidor = leerDestino(susServidores.stun, puertoStun);
    // libnice's STUN server is an IPv4 address, or an IPv6 one without a
    // port: an IPv4 address where the name has one.
    QHostAddress direccion;
    for (const QHostAddress &una : info.addresses())
        if (direccion.isNull()
            || (una.protocol() == QAbstractSocket::IPv4Protocol
                && direccion.protocol() != QAbstractSocket::IPv4Protocol))
            direccion = una;
    if (direccion.isNull()) {
        terminar(QStringLiteral("No se encontró el servidor STUN %1 (%2). Compruebe la conexión a Internet, o "
                                "corrija el servidor en Más opciones.")
                     .arg(susServidores.stun, info.errorString()));
        return;
    }
    ajustesUsados.servidorStun = QStringLiteral("%1:%2").arg(direccion.toString()).arg(servidor->puerto);
    abrirTransporte();
}

void PanelInternet::abrirTransporte()
{
    const auto papel
        = *suPapel == EleccionEnlace::Via::Invitar ? FabricaInternet::Papel::Invita : FabricaInternet::Papel::SeUne;
    try {
        transporte = cargarModuloInternet(fuentes.carpetasModulo).crear(papel, ajustesUsados);
    } catch (const std::exception &error) {
        terminar(informeDeFallo(error).razon);
        return;
    }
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
}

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
        codigoOtro->setEnabled(false);
        botonCopiar->setFocus();
    }
}

void PanelInternet::alBuscarCamino()
{
    emit avanza();
    buscandoCamino = true;
    codigoOtro->setEnabled(false);
    mostrarPaso(*suPapel == EleccionEnlace::Via::Invitar
                    ? QStringLiteral("Buscando un camino hasta el otro equipo…")
                    : QStringLiteral("Copie la respuesta y envíela al otro jugador; la partida empieza cuando él "
                                     "la pegue. Buscando un camino hasta el otro equipo…"));
}

void PanelInternet::alSuceso(const SucesoEnlace &suceso)
{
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
        std::rethrow_exception(causa);
    } catch (const std::exception &error) {
        razon = informeDeFallo(error).razon;
    }
    // No path while searching, with no relay to fall back on.
    if (buscandoCamino)
        razon += QStringLiteral(
            " Si los dos equipos están detrás de routers que no dejan pasar nada, hace falta un servidor de "
            "retransmisión (TURN).");
    terminar(razon);
}

std::unique_ptr<Transporte> PanelInternet::tomarTransporte()
{
    if (!transporte || !transporte->conectado())
        return nullptr;
    transporte->disconnect(this);
    buscandoCamino = false;
    return std::make_unique<TransporteYaAbierto>(std::move(transporte), std::exchange(ultimoSuceso, std::nullopt));
}

void PanelInternet::cancelar()
{
    terminar({});
}

void PanelInternet::soltar()
{
    ultimoSuceso.reset();
    if (busquedaServidor >= 0)
        QHostInfo::abortHostLookup(busquedaServidor);
    busquedaServidor = -1;
    buscandoCamino = false;
    if (transporte) {
        transporte->disconnect(this);
        transporte->cerrar();
        // It may be the one telling of its end right now.
        transporte.release()->deleteLater();
    }
}

void PanelInternet::terminar(const QString &razon)
{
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
    paso->setVisible(!texto.isEmpty());
}

void PanelInternet::mostrarCodigoPropio(const QString &codigo)
{
    codigoPropio->setText(codigo);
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

void PanelInternet::masOpciones()
{
    QDialog opciones(this);
    opciones.setWindowTitle(QStringLiteral("Más opciones"));
    auto *stun = new QLineEdit(susServidores.stun);
    stun->setPlaceholderText(QStringLiteral("ninguno"));
    stun->setAccessibleName(QStringLiteral("Servidor STUN"));
    auto *sobreStun = new QLabel(QStringLiteral(
        "El servidor STUN dice a este equipo qué dirección ve Internet de él. Nombre o dirección, con :PUERTO si "
        "no es el 3478; vacío: ninguno."));
    sobreStun->setWordWrap(true);
    auto *botones
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults);
    connect(botones, &QDialogButtonBox::accepted, &opciones, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &opciones, &QDialog::reject);
    connect(botones->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, stun,
            [stun] { stun->setText(ServidoresInternet::stunPorDefecto()); });
    auto *formulario = new QFormLayout(&opciones);
    auto *etiqueta = new QLabel(QStringLiteral("Servidor &STUN:"));
    etiqueta->setBuddy(stun);
    formulario->addRow(etiqueta, stun);
    formulario->addRow(sobreStun);
    formulario->addRow(botones);
    if (opciones.exec() != QDialog::Accepted)
        return;
    susServidores.stun = stun->text().trimmed();
    QSettings ajustes;
    susServidores.recordar(ajustes);
}
