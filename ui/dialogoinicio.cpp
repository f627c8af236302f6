// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogoinicio.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keys in the settings file. recordar writes all four and recordada reads them back.
const QString claveTipo = QStringLiteral("inicio/tipo");
const QString claveDispositivo = QStringLiteral("inicio/dispositivo");
const QString claveEquipo = QStringLiteral("inicio/equipo");
const QString clavePuertoTcp = QStringLiteral("inicio/puertoTcp");

// The ways of the dialog under the names the settings file keeps.
const QList<std::pair<EleccionEnlace::Via, QString>> nombresVia{
    {EleccionEnlace::Via::Cable, QStringLiteral("serie")},
    {EleccionEnlace::Via::Escucha, QStringLiteral("esperar")},
    {EleccionEnlace::Via::Conexion, QStringLiteral("conectar")},
    {EleccionEnlace::Via::Invitar, QStringLiteral("internet")},
    {EleccionEnlace::Via::Unirse, QStringLiteral("internet")},
};

// Invitar and Unirse share one radio button and one settings name, so much of the dialog treats
// them as one way.
bool porInternet(EleccionEnlace::Via via)
{
    return via == EleccionEnlace::Via::Invitar || via == EleccionEnlace::Via::Unirse;
}

} // namespace

std::optional<EleccionEnlace> EleccionInicio::enlace() const
{
    EleccionEnlace elegido;
    elegido.via = via;
    // Only the field of the chosen way is copied. The others keep EleccionEnlace's defaults, and
    // the internet ways carry nothing here; DialogoInicio::enlace adds their settings.
    switch (via) {
    case Via::Cable: elegido.dispositivo = dispositivo; break;
    case Via::Escucha: elegido.puertoEscucha = puertoTcp; break;
    case Via::Conexion: {
        // Only Conexion can fail: a host text that leerDestino cannot read, with puertoTcp as the
        // port, gives no link at all.
        const std::optional<Destino> destino = leerDestino(equipo, puertoTcp);
        if (!destino)
            return std::nullopt;
        elegido.destino = *destino;
        break;
    }
    case Via::Invitar:
    case Via::Unirse: break;
    }
    return elegido;
}

EleccionInicio EleccionInicio::recordada(const QSettings &ajustes)
{
    EleccionInicio eleccion;
    const QString nombre = ajustes.value(claveTipo).toString();
    // A missing or unknown name leaves the default way. Both internet ways are stored as
    // "internet" and the loop stops at the first match, so that name always reads back as Invitar.
    for (const auto &[via, suNombre] : nombresVia)
        if (nombre == suNombre) {
            eleccion.via = via;
            break;
        }
    eleccion.dispositivo = ajustes.value(claveDispositivo).toString();
    eleccion.equipo = ajustes.value(claveEquipo).toString();
    bool esNumero = false;
    const uint puerto = ajustes.value(clavePuertoTcp).toUInt(&esNumero);
    // Text that isn't a number, or a number outside 1–65535 such as 0 or 70000, leaves the default
    // port.
    if (esNumero && puerto >= 1 && puerto <= 65535)
        eleccion.puertoTcp = quint16(puerto);
    return eleccion;
}

void EleccionInicio::recordar(QSettings &ajustes) const
{
    // Unirse finds its own entry and is saved as "internet", like Invitar.
    for (const auto &[unaVia, nombre] : nombresVia)
        if (unaVia == via) {
            ajustes.setValue(claveTipo, nombre);
            break;
        }
    // Every field is saved whatever the way, so the next start offers them all again.
    ajustes.setValue(claveDispositivo, dispositivo);
    ajustes.setValue(claveEquipo, equipo);
    ajustes.setValue(clavePuertoTcp, puertoTcp);
}

// ---------------------------------------------------------------------------

DialogoInicio::DialogoInicio(QWidget *parent)
    : DialogoInicio(Fuentes{}, parent)
{
}

DialogoInicio::DialogoInicio(const Fuentes &fuentes, QWidget *parent)
    : QDialog(parent)
    , fuentes(fuentes)
    , modelo(new ModeloPuertos(fuentes.accesible, this))
{
    construir();
    panelInternet->ponerServidores(ServidoresInternet::recordados(QSettings()));
    // The timer is only set up here. showEvent starts it and hideEvent stops it.
    temporizador.setInterval(intervaloSondeo);
    connect(&temporizador, &QTimer::timeout, this, &DialogoInicio::actualizarPuertos);

    EleccionInicio eleccion = EleccionInicio::recordada(QSettings());
    // The ports are listed before elegir so that modelo->fila can find the remembered device. With
    // no device remembered, the first port listed is offered.
    actualizarPuertos();
    if (eleccion.dispositivo.isEmpty() && !modelo->puertos().isEmpty())
        eleccion.dispositivo = modelo->puertos().first().dispositivo;
    // elegir sets every field and the checked way, and through alCambiarVia and
    // alCambiarDispositivo it fixes which fields are enabled and the port's note.
    elegir(eleccion);
    mostrarDirecciones();
}

void DialogoInicio::construir()
{
    setWindowTitle(QStringLiteral("Serpientes y Escaleras"));
    // Order matters: the layout, tab order and accessible names use the widgets the create
    // functions made. mostrarFallo({}) hides the warning and records the first choice. Signals are
    // connected last, so filling the fields here runs no handler.
    crearOpciones();
    crearCamposSerie();
    crearCamposRed();
    crearCamposInternet();
    crearAviso();
    crearBotones();
    nombrarParaElLector();
    colocar();
    ordenarTabulador();
    mostrarFallo({});
    seguirCambios();
}

void DialogoInicio::crearOpciones()
{
    opcionSerie = new QRadioButton(QStringLiteral("Por &cable serie"));
    opcionEsperar = new QRadioButton(QStringLiteral("Por la red, &esperar al otro equipo"));
    opcionConectar = new QRadioButton(QStringLiteral("Por la red, c&onectar con el otro equipo"));
    vias = new QButtonGroup(this);
    vias->addButton(opcionSerie, int(EleccionInicio::Via::Cable));
    vias->addButton(opcionEsperar, int(EleccionInicio::Via::Escucha));
    vias->addButton(opcionConectar, int(EleccionInicio::Via::Conexion));
    // One choice for both sides of a game across the internet: its buttons
    // tell which.
    opcionInternet = new QRadioButton(QStringLiteral("Por I&nternet, con un código"));
    // The internet button is registered under Invitar's id only. eleccion() asks the panel's papel
    // which side this computer actually takes.
    vias->addButton(opcionInternet, int(EleccionInicio::Via::Invitar));
}

void DialogoInicio::crearCamposSerie()
{
    // Editable: pseudo-terminals and virtual cables are in no list.
    listaPuertos = new QComboBox;
    listaPuertos->setEditable(true);
    // A typed device is never added as a row: rows come only from the model's poner.
    listaPuertos->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would take the first Enter to accept what it
    // selected, rather than play: the list is short enough without it.
    listaPuertos->setCompleter(nullptr);
    // The model holds the system's ports. What the player types lives only in the combo box's edit
    // text.
    listaPuertos->setModel(modelo);
    listaPuertos->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    listaPuertos->setMinimumContentsLength(34);
    listaPuertos->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    notaPuerto = new QLabel;
    notaPuerto->setWordWrap(true);
    notaPuerto->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void DialogoInicio::crearCamposRed()
{
    direcciones = new QLabel;
    direcciones->setWordWrap(true);
    direcciones->setTextInteractionFlags(Qt::TextSelectableByMouse);
    campoEquipo = new QLineEdit;
    campoEquipo->setPlaceholderText(QStringLiteral("nombre o dirección, como 192.168.1.20"));
    campoPuertoTcp = new QSpinBox;
    campoPuertoTcp->setRange(1, 65535);
    campoPuertoTcp->setValue(puertoTcpPorDefecto);
}

void DialogoInicio::crearCamposInternet()
{
    panelInternet = new PanelInternet(fuentes.internet);
}

void DialogoInicio::crearAviso()
{
    iconoFallo = new QLabel;
    // The warning icon is drawn at the style's small-icon size, to sit beside one line of text.
    const int lado = style()->pixelMetric(QStyle::PM_SmallIconSize);
    iconoFallo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(lado, lado));
    iconoFallo->setAlignment(Qt::AlignTop);
    textoFallo = new QLabel;
    textoFallo->setWordWrap(true);
    textoFallo->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void DialogoInicio::crearBotones()
{
    botones = new QDialogButtonBox;
    botonJugar = botones->addButton(QStringLiteral("Jugar"), QDialogButtonBox::AcceptRole);
    botonSalir = botones->addButton(QStringLiteral("Salir"), QDialogButtonBox::RejectRole);
    // Enter in any field presses Jugar, which goes through accept() and its checks.
    botonJugar->setDefault(true);
}

void DialogoInicio::nombrarParaElLector()
{
    opcionSerie->setAccessibleName(QStringLiteral("Por cable serie"));
    opcionEsperar->setAccessibleName(QStringLiteral("Por la red, esperar al otro equipo"));
    opcionConectar->setAccessibleName(QStringLiteral("Por la red, conectar con el otro equipo"));
    opcionInternet->setAccessibleName(QStringLiteral("Por Internet, con un código"));
    listaPuertos->setAccessibleName(QStringLiteral("Puerto serie"));
    notaPuerto->setAccessibleName(QStringLiteral("Sobre el puerto serie"));
    direcciones->setAccessibleName(QStringLiteral("Direcciones de este equipo"));
    campoEquipo->setAccessibleName(QStringLiteral("Otro equipo"));
    campoPuertoTcp->setAccessibleName(QStringLiteral("Puerto TCP"));
    iconoFallo->setAccessibleName(QStringLiteral("Aviso"));
    textoFallo->setAccessibleName(QStringLiteral("Por qué no se pudo empezar"));
    botonJugar->setAccessibleName(QStringLiteral("Jugar"));
    botonSalir->setAccessibleName(QStringLiteral("Salir"));
}

// The width of a radio indicator plus its gap to the label, so a choice's fields line up under the
// choice's text.
int DialogoInicio::sangria() const
{
    return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
        + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
}

namespace {

// A form row of `campo` with its label, whose access key goes to it.
void filaConEtiqueta(QFormLayout *bloque, const QString &etiqueta, QWidget *campo)
{
    auto *nombre = new QLabel(etiqueta);
    // The label's access key moves the focus to the field.
    nombre->setBuddy(campo);
    bloque->addRow(nombre, campo);
}

} // namespace

void DialogoInicio::colocar()
{
    auto *pregunta = new QLabel(QStringLiteral("¿Cómo están unidos los dos equipos?"));
    QFont negrita = pregunta->font();
    negrita.setBold(true);
    pregunta->setFont(negrita);

    // Each choice's own controls sit indented below it.
    auto *serie = new QFormLayout;
    filaConEtiqueta(serie, QStringLiteral("&Puerto:"), listaPuertos);
    serie->addRow(notaPuerto);
    auto *esperar = new QVBoxLayout;
    esperar->addWidget(direcciones);
    auto *conectar = new QFormLayout;
    filaConEtiqueta(conectar, QStringLiteral("Otro e&quipo:"), campoEquipo);
    auto *internet = new QVBoxLayout;
    internet->addWidget(panelInternet);
    // Each choice's own block is indented. The TCP port row is not, since it serves both network
    // choices.
    for (QLayout *bloque : std::initializer_list<QLayout *>{serie, esperar, conectar, internet})
        bloque->setContentsMargins(sangria(), 0, 0, 0);
    auto *red = new QFormLayout;
    filaConEtiqueta(red, QStringLiteral("Puerto &TCP de la red:"), campoPuertoTcp);

    auto *aviso = new QHBoxLayout;
    aviso->addWidget(iconoFallo);
    aviso->addWidget(textoFallo, 1);

    auto *todo = new QVBoxLayout(this);
    // The dialog takes the size that its contents ask for, and grows or
    // shrinks with them: a reason or a note of several lines is never
    // squeezed into a box too small, nor squeezes the fields around it.
    todo->setSizeConstraint(QLayout::SetFixedSize);
    todo->addWidget(pregunta);
    todo->addWidget(opcionSerie);
    todo->addLayout(serie);
    todo->addWidget(opcionEsperar);
    todo->addLayout(esperar);
    todo->addWidget(opcionConectar);
    todo->addLayout(conectar);
    todo->addLayout(red);
    todo->addWidget(opcionInternet);
    todo->addLayout(internet);
    todo->addLayout(aviso);
    todo->addStretch();
    todo->addWidget(botones);
}

void DialogoInicio::ordenarTabulador()
{
    const QList<QWidget *> orden{opcionSerie,
                                 listaPuertos,
                                 opcionEsperar,
                                 opcionConectar,
                                 campoEquipo,
                                 campoPuertoTcp,
                                 opcionInternet,
                                 panelInternet->botonInvitar,
                                 panelInternet->botonUnirse,
                                 panelInternet->botonOpciones,
                                 panelInternet->codigoPropio,
                                 panelInternet->botonCopiar,
                                 panelInternet->codigoOtro,
                                 botonJugar,
                                 botonSalir};
    // Chains each widget to the next. For example, opcionSerie → listaPuertos → opcionEsperar, and
    // so on: 15 widgets take 14 calls. The labels are left out.
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

void DialogoInicio::seguirCambios()
{
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoInicio::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoInicio::reject);
    // idToggled fires for both the button turned off and the one turned on. Acting only on the
    // checked one runs alCambiarVia once per change.
    connect(vias, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            alCambiarVia();
    });
    connect(listaPuertos, &QComboBox::currentTextChanged, this, &DialogoInicio::alCambiarDispositivo);
    // The port shows in the addresses offered to the other player, and may also be what a shown
    // reason was about.
    connect(campoPuertoTcp, &QSpinBox::valueChanged, this, &DialogoInicio::mostrarDirecciones);
    connect(campoPuertoTcp, &QSpinBox::valueChanged, this, &DialogoInicio::olvidarFalloAjeno);
    connect(campoEquipo, &QLineEdit::textChanged, this, &DialogoInicio::olvidarFalloAjeno);
    // A panel that connected closes the dialog through aceptar directly, bypassing accept()'s
    // checks.
    connect(panelInternet, &PanelInternet::conectado, this, &DialogoInicio::aceptar);
    connect(panelInternet, &PanelInternet::fallo, this, &DialogoInicio::mostrarFallo);
    // On a refused code, the other player's code field gets the focus with its text selected.
    connect(panelInternet, &PanelInternet::rechazo, this, [this](const QString &razon) {
        mostrarFallo(razon);
        panelInternet->codigoOtro->setFocus();
        panelInternet->codigoOtro->selectAll(); // the next paste replaces it
    });
    // The panel moving on clears any reason shown.
    connect(panelInternet, &PanelInternet::avanza, this, [this] { mostrarFallo({}); });
}

EleccionInicio DialogoInicio::eleccion() const
{
    EleccionInicio eleccion;
    // checkedId is -1 with no button checked, and the default way then stands.
    if (vias->checkedId() >= 0)
        eleccion.via = EleccionInicio::Via(vias->checkedId());
    // The internet button reads as Invitar. The panel's papel, when it has one, tells Invitar from
    // Unirse.
    if (porInternet(eleccion.via) && panelInternet->papel())
        eleccion.via = *panelInternet->papel();
    // Trimmed, so stray spaces around a device or host neither change it nor count as an edit.
    eleccion.dispositivo = listaPuertos->currentText().trimmed();
    eleccion.equipo = campoEquipo->text().trimmed();
    eleccion.puertoTcp = quint16(campoPuertoTcp->value());
    return eleccion;
}

EleccionEnlace DialogoInicio::enlace() const
{
    // A choice with no link, such as a host that can't be read, gives a default EleccionEnlace.
    // accept() stops such a choice through problema.
    EleccionEnlace elegido = eleccion().enlace().value_or(EleccionEnlace{});
    if (porInternet(elegido.via))
        elegido.internet = panelInternet->ajustes();
    return elegido;
}

std::unique_ptr<Transporte> DialogoInicio::tomarTransporte()
{
    return panelInternet->tomarTransporte();
}

void DialogoInicio::elegir(const EleccionInicio &eleccion)
{
    const int fila = modelo->fila(eleccion.dispositivo);
    // A row of -1 clears the selection. The device is then written as text, so a remembered port
    // that isn't plugged in now still shows.
    listaPuertos->setCurrentIndex(fila);
    if (fila < 0)
        listaPuertos->setEditText(eleccion.dispositivo);
    campoEquipo->setText(eleccion.equipo);
    campoPuertoTcp->setValue(eleccion.puertoTcp);
    // Both internet ways check the one internet button.
    vias->button(int(porInternet(eleccion.via) ? EleccionInicio::Via::Invitar : eleccion.via))->setChecked(true);
    // Called directly: checking the same button or setting the same text as before emits no change
    // signal, yet the enabled fields and the note must follow the choice.
    alCambiarVia();
    alCambiarDispositivo();
}

void DialogoInicio::mostrarFallo(const QString &razon)
{
    // The choice at the time of the reason is kept, so olvidarFalloAjeno can later tell whether
    // the player changed what the reason was about. An empty reason records the choice too.
    eleccionDelFallo = eleccion();
    textoFallo->setText(razon);
    // The label keeps its name; a screen reader reads the reason itself as
    // its description.
    textoFallo->setAccessibleDescription(razon);
    textoFallo->setVisible(!razon.isEmpty());
    iconoFallo->setVisible(!razon.isEmpty());
}

void DialogoInicio::olvidarFalloAjeno()
{
    // While actualizarPuertos refills the list, its text is briefly empty. Comparing then would
    // drop a reason whose field the player never touched.
    if (textoFallo->isHidden() || poniendoPuertos)
        return;
    const EleccionInicio ahora = eleccion();
    bool igual = ahora.via == eleccionDelFallo.via;
    // Only the fields the way uses count. With Cable, editing the host keeps a reason about
    // /dev/ttyUSB0, but switching to Escucha drops it. For the internet ways, only the way itself
    // counts.
    switch (ahora.via) {
    case EleccionInicio::Via::Cable: igual = igual && ahora.dispositivo == eleccionDelFallo.dispositivo; break;
    case EleccionInicio::Via::Escucha: igual = igual && ahora.puertoTcp == eleccionDelFallo.puertoTcp; break;
    case EleccionInicio::Via::Conexion:
        igual = igual && ahora.equipo == eleccionDelFallo.equipo && ahora.puertoTcp == eleccionDelFallo.puertoTcp;
        break;
    case EleccionInicio::Via::Invitar:
    case EleccionInicio::Via::Unirse: break;
    }
    if (!igual)
        mostrarFallo({});
}

QString DialogoInicio::fallo() const
{
    // isVisibleTo asks about the label relative to the dialog, so the reason reads back even while
    // the dialog itself is hidden.
    return textoFallo->isVisibleTo(this) ? textoFallo->text() : QString();
}

void DialogoInicio::actualizarPuertos()
{
    // The text is read before the rows are replaced, since replacing them can change the combo
    // box's current text.
    const QString elegido = listaPuertos->currentText();
    poniendoPuertos = true;
    // poner returns false, touching nothing, when the list is the same as before.
    if (modelo->poner(fuentes.listar())) {
        // The port chosen stays chosen; one that was pulled out stays
        // written, and its note says it is missing. With none chosen, the
        // first adapter.
        QString queda = elegido;
        if (queda.trimmed().isEmpty() && !modelo->puertos().isEmpty())
            queda = modelo->puertos().first().dispositivo;
        const int fila = modelo->fila(queda);
        listaPuertos->setCurrentIndex(fila);
        if (fila < 0)
            listaPuertos->setEditText(queda);
    }
    // Otherwise nothing was plugged in or pulled out, and no permission
    // changed: the player's typing is left alone. Either way the note is
    // looked at again: a device typed by hand may have come or gone, or
    // become one this user may open.
    poniendoPuertos = false;
    alCambiarDispositivo();
}

void DialogoInicio::accept()
{
    const EleccionInicio elegida = eleccion();
    if (porInternet(elegida.via)) {
        // usarCodigo gives a reason, or an empty text once the panel has gone on. The dialog stays
        // open either way and closes only on the panel's conectado signal.
        const QString porque = panelInternet->usarCodigo();
        if (!porque.isEmpty()) {
            mostrarFallo(porque);
            // While the panel is in progress, the focus goes to the other player's code; otherwise
            // it goes to the invite button.
            if (panelInternet->enCurso())
                panelInternet->codigoOtro->setFocus();
            else
                panelInternet->botonInvitar->setFocus();
        }
        return;
    }
    const QString porque = problema(elegida);
    if (!porque.isEmpty()) {
        mostrarFallo(porque);
        (elegida.via == EleccionInicio::Via::Cable ? static_cast<QWidget *>(listaPuertos) : campoEquipo)->setFocus();
        return;
    }
    aceptar();
}

void DialogoInicio::aceptar()
{
    // The same default settings the constructor read the choice from.
    QSettings ajustes;
    eleccion().recordar(ajustes);
    // QDialog's own accept, so the checks of the override don't run again.
    QDialog::accept();
}

QString DialogoInicio::problema(const EleccionInicio &elegida) const
{
    switch (elegida.via) {
    case EleccionInicio::Via::Cable:
        if (elegida.dispositivo.isEmpty())
            return QStringLiteral("Elija un puerto serie de la lista, o escriba su dispositivo, como /dev/ttyUSB0.");
        return {};
    case EleccionInicio::Via::Escucha: return {};
    case EleccionInicio::Via::Conexion:
        if (elegida.equipo.isEmpty())
            return QStringLiteral("Escriba el nombre o la dirección del otro equipo, como 192.168.1.20.");
        // The message quotes the host text as the player typed it, trimmed.
        if (!elegida.enlace())
            return QStringLiteral(
                       "«%1» no es un equipo: escriba un nombre o una dirección, como 192.168.1.20, "
                       "equipo:5555 o [2001:db8::1]:5555.")
                .arg(elegida.equipo);
        return {};
    case EleccionInicio::Via::Invitar:
    case EleccionInicio::Via::Unirse: return {};
    }
    return {};
}

void DialogoInicio::showEvent(QShowEvent *evento)
{
    // The ports are looked at while the player can see them.
    actualizarPuertos();
    // The addresses are looked at again on each show, as are the ports above.
    mostrarDirecciones();
    // From here the ports are looked at every intervaloSondeo ms, 1000, until hideEvent stops the
    // timer.
    temporizador.start();
    QDialog::showEvent(evento);
}

void DialogoInicio::hideEvent(QHideEvent *evento)
{
    temporizador.stop();
    QDialog::hideEvent(evento);
}

void DialogoInicio::alCambiarVia()
{
    const int via = vias->checkedId();
    const bool serie = via == int(EleccionInicio::Via::Cable);
    const bool esperar = via == int(EleccionInicio::Via::Escucha);
    const bool conectar = via == int(EleccionInicio::Via::Conexion);
    // The internet button carries Invitar's id, so this covers both internet ways.
    const bool internet = via == int(EleccionInicio::Via::Invitar);
    listaPuertos->setEnabled(serie);
    notaPuerto->setEnabled(serie);
    direcciones->setEnabled(esperar);
    campoEquipo->setEnabled(conectar);
    campoPuertoTcp->setEnabled(esperar || conectar);
    panelInternet->setEnabled(internet);
    // Leaving the internet way cancels whatever the panel had started.
    if (!internet)
        panelInternet->cancelar();
    if (esperar)
        mostrarDirecciones();
    // A change of way may leave the reason shown about a choice no longer made.
    olvidarFalloAjeno();
}

void DialogoInicio::alCambiarDispositivo()
{
    const QString dispositivo = listaPuertos->currentText().trimmed();
    // Trimmed the same way as eleccion(), so the note speaks of the device that would be used.
    const int fila = modelo->fila(dispositivo);
    QString nota;
    if (dispositivo.isEmpty()) {
        nota = modelo->puertos().isEmpty() ? QStringLiteral(
                   "No se encontró ningún puerto serie: enchufe el adaptador USB, "
                   "o escriba el dispositivo, como /dev/ttyUSB0.")
                                           : QStringLiteral("Elija un puerto de la lista, o escriba su dispositivo.");
    } else if (fila >= 0) {
        const PuertoSerie &puerto = modelo->puertos().at(fila);
        nota = detallesDelPuerto(puerto);
        // Lack of permission outranks the port's details: the note then tells how to get access.
        if (!modelo->accesibleEn(fila))
            nota = consejoSinPermiso(dispositivo);
        else if (nota.isEmpty())
            nota = QStringLiteral("Un puerto serie de este equipo.");
    } else if (!QFileInfo::exists(dispositivo)) {
        nota = QStringLiteral("No se encuentra %1: compruebe que el adaptador está enchufado y el nombre bien escrito.")
                   .arg(dispositivo);
    } else if (!fuentes.accesible(dispositivo)) {
        nota = consejoSinPermiso(dispositivo);
    }
    notaPuerto->setText(nota);
    notaPuerto->setAccessibleDescription(nota);
    // An empty note hides the label, so no blank line is left under the port.
    notaPuerto->setVisible(!nota.isEmpty());
    olvidarFalloAjeno();
}

void DialogoInicio::mostrarDirecciones()
{
    // As the other player types them: with the port when it is not the usual one.
    const quint16 puerto = quint16(campoPuertoTcp->value());
    QStringList propias;
    // One address per entry of this computer's, each with the port from the field.
    for (const QString &direccion : direccionesDeEsteEquipo())
        propias << textoDestino({direccion, puerto});
    direcciones->setText(
        propias.isEmpty()
            ? QStringLiteral("No se encontró ninguna dirección de red de este equipo: conéctelo a la red.")
            : QStringLiteral("Direcciones de este equipo: %1. En el otro equipo, elija conectar y escriba una de "
                             "ellas.")
                  .arg(propias.join(QStringLiteral(", "))));
    // A screen reader reads the whole text as the label's description.
    direcciones->setAccessibleDescription(direcciones->text());
}
