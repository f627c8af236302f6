// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogoinicio.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include <unistd.h>

namespace {

const QString claveTipo = QStringLiteral("inicio/tipo");
const QString claveDispositivo = QStringLiteral("inicio/dispositivo");
const QString claveEquipo = QStringLiteral("inicio/equipo");
const QString clavePuertoTcp = QStringLiteral("inicio/puertoTcp");

// The kinds of link under the names the settings file keeps.
const QStringList nombresTipo{QStringLiteral("serie"), QStringLiteral("esperar"), QStringLiteral("conectar")};

QString separador()
{
    return QStringLiteral(" — ");
}

// The description and maker of a port, where the system knows them.
QString detalles(const PuertoSerie &puerto)
{
    QString texto = puerto.descripcion;
    if (!puerto.fabricante.isEmpty() && !texto.contains(puerto.fabricante))
        texto += texto.isEmpty() ? puerto.fabricante : QStringLiteral(" (%1)").arg(puerto.fabricante);
    return texto;
}

} // namespace

QList<PuertoSerie> puertosDelSistema()
{
    QList<PuertoSerie> puertos;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PuertoSerie puerto;
        puerto.dispositivo = info.systemLocation();
        puerto.descripcion = info.description();
        puerto.fabricante = info.manufacturer();
        puerto.usb = info.hasVendorIdentifier() || puerto.dispositivo.contains(QLatin1String("USB"))
            || puerto.dispositivo.contains(QLatin1String("ACM"));
        puertos << puerto;
    }
    return ordenarPuertos(puertos);
}

QList<PuertoSerie> ordenarPuertos(QList<PuertoSerie> puertos)
{
    // A device's name and its number apart: ttyUSB2 before ttyUSB10.
    const auto clave = [](const QString &dispositivo) {
        qsizetype inicio = dispositivo.size();
        while (inicio > 0 && dispositivo.at(inicio - 1).isDigit())
            --inicio;
        return std::make_tuple(dispositivo.left(inicio), dispositivo.mid(inicio).toULongLong(), dispositivo);
    };
    std::stable_sort(puertos.begin(), puertos.end(), [&clave](const PuertoSerie &a, const PuertoSerie &b) {
        if (a.usb != b.usb)
            return a.usb;
        return clave(a.dispositivo) < clave(b.dispositivo);
    });
    return puertos;
}

bool sePuedeAbrir(const QString &dispositivo)
{
    return ::access(QFile::encodeName(dispositivo).constData(), R_OK | W_OK) == 0;
}

QString consejoSinPermiso(const QString &dispositivo)
{
    // The group that owns the port is the one to join; a port that only
    // root owns is usually handed to dialout by the system's rules.
    QString grupo = QFileInfo(dispositivo).group();
    if (grupo.isEmpty() || grupo == QLatin1String("root"))
        grupo = QStringLiteral("dialout");
    return QStringLiteral(
               "No tiene permiso para abrir %1. Para usarlo: sudo usermod -aG %2 $USER, "
               "y vuelva a iniciar la sesión.")
        .arg(dispositivo, grupo);
}

// ---------------------------------------------------------------------------

std::optional<EleccionEnlace> EleccionInicio::enlace() const
{
    EleccionEnlace elegido;
    switch (tipo) {
    case Tipo::Serie:
        elegido.via = EleccionEnlace::Via::Cable;
        elegido.dispositivo = dispositivo;
        break;
    case Tipo::Esperar:
        elegido.via = EleccionEnlace::Via::Escucha;
        elegido.puertoEscucha = puertoTcp;
        break;
    case Tipo::Conectar: {
        const std::optional<Destino> destino = leerDestino(equipo, puertoTcp);
        if (!destino)
            return std::nullopt;
        elegido.via = EleccionEnlace::Via::Conexion;
        elegido.destino = *destino;
        break;
    }
    }
    return elegido;
}

EleccionInicio EleccionInicio::recordada(const QSettings &ajustes)
{
    EleccionInicio eleccion;
    const qsizetype tipo = nombresTipo.indexOf(ajustes.value(claveTipo).toString());
    if (tipo >= 0)
        eleccion.tipo = Tipo(tipo);
    eleccion.dispositivo = ajustes.value(claveDispositivo).toString();
    eleccion.equipo = ajustes.value(claveEquipo).toString();
    bool esNumero = false;
    const uint puerto = ajustes.value(clavePuertoTcp).toUInt(&esNumero);
    if (esNumero && puerto >= 1 && puerto <= 65535)
        eleccion.puertoTcp = quint16(puerto);
    return eleccion;
}

void EleccionInicio::recordar(QSettings &ajustes) const
{
    ajustes.setValue(claveTipo, nombresTipo.value(int(tipo)));
    ajustes.setValue(claveDispositivo, dispositivo);
    ajustes.setValue(claveEquipo, equipo);
    ajustes.setValue(clavePuertoTcp, puertoTcp);
}

QString organizacionAjustes()
{
    return QStringLiteral("serpientes");
}

QString aplicacionAjustes()
{
    return QStringLiteral("serpientes");
}

// ---------------------------------------------------------------------------

ModeloPuertos::ModeloPuertos(std::function<bool(const QString &)> accesible, QObject *parent)
    : QAbstractListModel(parent)
    , accesible(std::move(accesible))
{
}

int ModeloPuertos::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(lista.size());
}

QVariant ModeloPuertos::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || indice.row() >= lista.size())
        return {};
    const int f = indice.row();
    switch (rol) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return texto(f);
    case Qt::EditRole: return lista[f].dispositivo;
    case Qt::ToolTipRole:
        return accesibleEn(f) ? texto(f) : texto(f) + QLatin1Char('\n') + consejoSinPermiso(lista[f].dispositivo);
    default: return {};
    }
}

QString ModeloPuertos::texto(int f) const
{
    const PuertoSerie &puerto = lista.at(f);
    QString texto = puerto.dispositivo;
    const QString sobre = detalles(puerto);
    if (!sobre.isEmpty())
        texto += separador() + sobre;
    if (!accesibleEn(f))
        texto += separador() + QStringLiteral("sin permiso para abrirlo");
    return texto;
}

bool ModeloPuertos::poner(const QList<PuertoSerie> &nuevos)
{
    QList<bool> nuevosPermisos;
    for (const PuertoSerie &puerto : nuevos)
        nuevosPermisos << accesible(puerto.dispositivo);
    if (nuevos == lista && nuevosPermisos == permisos)
        return false;
    beginResetModel();
    lista = nuevos;
    permisos = nuevosPermisos;
    endResetModel();
    return true;
}

int ModeloPuertos::fila(const QString &dispositivo) const
{
    for (int f = 0; f < lista.size(); ++f)
        if (lista[f].dispositivo == dispositivo)
            return f;
    return -1;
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
    temporizador.setInterval(intervaloSondeo);
    connect(&temporizador, &QTimer::timeout, this, &DialogoInicio::actualizarPuertos);

    const QSettings ajustes(organizacionAjustes(), aplicacionAjustes());
    EleccionInicio eleccion = EleccionInicio::recordada(ajustes);
    actualizarPuertos();
    if (eleccion.dispositivo.isEmpty() && !modelo->puertos().isEmpty())
        eleccion.dispositivo = modelo->puertos().first().dispositivo;
    elegir(eleccion);
    mostrarDirecciones();
}

void DialogoInicio::construir()
{
    setWindowTitle(QStringLiteral("Serpientes y Escaleras"));

    auto *pregunta = new QLabel(QStringLiteral("¿Cómo están unidos los dos equipos?"));
    QFont negrita = pregunta->font();
    negrita.setBold(true);
    pregunta->setFont(negrita);

    opcionSerie = new QRadioButton(QStringLiteral("Por &cable serie"));
    opcionEsperar = new QRadioButton(QStringLiteral("Por la red, &esperar al otro equipo"));
    opcionConectar = new QRadioButton(QStringLiteral("Por la red, c&onectar con el otro equipo"));
    tipos = new QButtonGroup(this);
    tipos->addButton(opcionSerie, int(EleccionInicio::Tipo::Serie));
    tipos->addButton(opcionEsperar, int(EleccionInicio::Tipo::Esperar));
    tipos->addButton(opcionConectar, int(EleccionInicio::Tipo::Conectar));

    // Editable: pseudo-terminals and virtual cables are in no list.
    listaPuertos = new QComboBox;
    listaPuertos->setEditable(true);
    listaPuertos->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would take the first Enter to accept what it
    // selected, rather than play: the list is short enough without it.
    listaPuertos->setCompleter(nullptr);
    listaPuertos->setModel(modelo);
    listaPuertos->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    listaPuertos->setMinimumContentsLength(34);
    listaPuertos->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    notaPuerto = new QLabel;
    notaPuerto->setWordWrap(true);
    notaPuerto->setTextInteractionFlags(Qt::TextSelectableByMouse);

    direcciones = new QLabel;
    direcciones->setWordWrap(true);
    direcciones->setTextInteractionFlags(Qt::TextSelectableByMouse);

    campoEquipo = new QLineEdit;
    campoEquipo->setPlaceholderText(QStringLiteral("nombre o dirección, como 192.168.1.20"));
    campoPuertoTcp = new QSpinBox;
    campoPuertoTcp->setRange(1, 65535);
    campoPuertoTcp->setValue(puertoTcpPorDefecto);

    iconoFallo = new QLabel;
    const int lado = style()->pixelMetric(QStyle::PM_SmallIconSize);
    iconoFallo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(lado, lado));
    iconoFallo->setAlignment(Qt::AlignTop);
    textoFallo = new QLabel;
    textoFallo->setWordWrap(true);
    textoFallo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *botones = new QDialogButtonBox;
    botonJugar = botones->addButton(QStringLiteral("Jugar"), QDialogButtonBox::AcceptRole);
    botonSalir = botones->addButton(QStringLiteral("Salir"), QDialogButtonBox::RejectRole);
    botonJugar->setDefault(true);
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoInicio::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoInicio::reject);

    // What a screen reader reads of each control.
    opcionSerie->setAccessibleName(QStringLiteral("Por cable serie"));
    opcionEsperar->setAccessibleName(QStringLiteral("Por la red, esperar al otro equipo"));
    opcionConectar->setAccessibleName(QStringLiteral("Por la red, conectar con el otro equipo"));
    listaPuertos->setAccessibleName(QStringLiteral("Puerto serie"));
    notaPuerto->setAccessibleName(QStringLiteral("Sobre el puerto serie"));
    direcciones->setAccessibleName(QStringLiteral("Direcciones de este equipo"));
    campoEquipo->setAccessibleName(QStringLiteral("Otro equipo"));
    campoPuertoTcp->setAccessibleName(QStringLiteral("Puerto TCP"));
    iconoFallo->setAccessibleName(QStringLiteral("Aviso"));
    textoFallo->setAccessibleName(QStringLiteral("Por qué no se pudo empezar"));
    botonJugar->setAccessibleName(QStringLiteral("Jugar"));
    botonSalir->setAccessibleName(QStringLiteral("Salir"));

    // Each choice's own controls sit indented below it.
    auto *serie = new QFormLayout;
    auto *etiquetaPuerto = new QLabel(QStringLiteral("&Puerto:"));
    etiquetaPuerto->setBuddy(listaPuertos);
    serie->addRow(etiquetaPuerto, listaPuertos);
    serie->addRow(notaPuerto);
    auto *conectar = new QFormLayout;
    auto *etiquetaEquipo = new QLabel(QStringLiteral("Otro e&quipo:"));
    etiquetaEquipo->setBuddy(campoEquipo);
    conectar->addRow(etiquetaEquipo, campoEquipo);
    auto *red = new QFormLayout;
    auto *etiquetaPuertoTcp = new QLabel(QStringLiteral("Puerto &TCP de la red:"));
    etiquetaPuertoTcp->setBuddy(campoPuertoTcp);
    red->addRow(etiquetaPuertoTcp, campoPuertoTcp);
    const int sangria = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
        + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    for (QFormLayout *bloque : {serie, conectar})
        bloque->setContentsMargins(sangria, 0, 0, 0);
    auto *bloqueDirecciones = new QVBoxLayout;
    bloqueDirecciones->setContentsMargins(sangria, 0, 0, 0);
    bloqueDirecciones->addWidget(direcciones);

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
    todo->addLayout(bloqueDirecciones);
    todo->addWidget(opcionConectar);
    todo->addLayout(conectar);
    todo->addLayout(red);
    todo->addLayout(aviso);
    todo->addStretch();
    todo->addWidget(botones);

    setTabOrder(opcionSerie, listaPuertos);
    setTabOrder(listaPuertos, opcionEsperar);
    setTabOrder(opcionEsperar, opcionConectar);
    setTabOrder(opcionConectar, campoEquipo);
    setTabOrder(campoEquipo, campoPuertoTcp);
    setTabOrder(campoPuertoTcp, botonJugar);
    setTabOrder(botonJugar, botonSalir);

    mostrarFallo({});
    connect(tipos, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            alCambiarTipo();
    });
    connect(listaPuertos, &QComboBox::currentTextChanged, this, &DialogoInicio::alCambiarDispositivo);
    connect(campoPuertoTcp, &QSpinBox::valueChanged, this, &DialogoInicio::mostrarDirecciones);
    connect(campoPuertoTcp, &QSpinBox::valueChanged, this, &DialogoInicio::olvidarFalloAjeno);
    connect(campoEquipo, &QLineEdit::textChanged, this, &DialogoInicio::olvidarFalloAjeno);
}

EleccionInicio DialogoInicio::eleccion() const
{
    EleccionInicio eleccion;
    eleccion.tipo = EleccionInicio::Tipo(std::max(0, tipos->checkedId()));
    eleccion.dispositivo = listaPuertos->currentText().trimmed();
    eleccion.equipo = campoEquipo->text().trimmed();
    eleccion.puertoTcp = quint16(campoPuertoTcp->value());
    return eleccion;
}

EleccionEnlace DialogoInicio::enlace() const
{
    return eleccion().enlace().value_or(EleccionEnlace{});
}

void DialogoInicio::elegir(const EleccionInicio &eleccion)
{
    const int fila = modelo->fila(eleccion.dispositivo);
    listaPuertos->setCurrentIndex(fila);
    if (fila < 0)
        listaPuertos->setEditText(eleccion.dispositivo);
    campoEquipo->setText(eleccion.equipo);
    campoPuertoTcp->setValue(eleccion.puertoTcp);
    tipos->button(int(eleccion.tipo))->setChecked(true);
    alCambiarTipo();
    alCambiarDispositivo();
}

void DialogoInicio::mostrarFallo(const QString &razon)
{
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
    if (textoFallo->isHidden() || poniendoPuertos)
        return;
    const EleccionInicio ahora = eleccion();
    bool igual = ahora.tipo == eleccionDelFallo.tipo;
    switch (ahora.tipo) {
    case EleccionInicio::Tipo::Serie: igual = igual && ahora.dispositivo == eleccionDelFallo.dispositivo; break;
    case EleccionInicio::Tipo::Esperar: igual = igual && ahora.puertoTcp == eleccionDelFallo.puertoTcp; break;
    case EleccionInicio::Tipo::Conectar:
        igual = igual && ahora.equipo == eleccionDelFallo.equipo && ahora.puertoTcp == eleccionDelFallo.puertoTcp;
        break;
    }
    if (!igual)
        mostrarFallo({});
}

QString DialogoInicio::fallo() const
{
    return textoFallo->isVisibleTo(this) ? textoFallo->text() : QString();
}

void DialogoInicio::actualizarPuertos()
{
    const QString elegido = listaPuertos->currentText();
    poniendoPuertos = true;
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
    const QString porque = problema(elegida);
    if (!porque.isEmpty()) {
        mostrarFallo(porque);
        (elegida.tipo == EleccionInicio::Tipo::Serie ? static_cast<QWidget *>(listaPuertos) : campoEquipo)->setFocus();
        return;
    }
    QSettings ajustes(organizacionAjustes(), aplicacionAjustes());
    elegida.recordar(ajustes);
    QDialog::accept();
}

QString DialogoInicio::problema(const EleccionInicio &elegida) const
{
    switch (elegida.tipo) {
    case EleccionInicio::Tipo::Serie:
        if (elegida.dispositivo.isEmpty())
            return QStringLiteral("Elija un puerto serie de la lista, o escriba su dispositivo, como /dev/ttyUSB0.");
        return {};
    case EleccionInicio::Tipo::Esperar: return {};
    case EleccionInicio::Tipo::Conectar:
        if (elegida.equipo.isEmpty())
            return QStringLiteral("Escriba el nombre o la dirección del otro equipo, como 192.168.1.20.");
        if (!elegida.enlace())
            return QStringLiteral(
                       "«%1» no es un equipo: escriba un nombre o una dirección, como 192.168.1.20, "
                       "equipo:5555 o [2001:db8::1]:5555.")
                .arg(elegida.equipo);
        return {};
    }
    return {};
}

void DialogoInicio::showEvent(QShowEvent *evento)
{
    // The ports are looked at while the player can see them.
    actualizarPuertos();
    mostrarDirecciones();
    temporizador.start();
    QDialog::showEvent(evento);
}

void DialogoInicio::hideEvent(QHideEvent *evento)
{
    temporizador.stop();
    QDialog::hideEvent(evento);
}

void DialogoInicio::alCambiarTipo()
{
    const int tipo = tipos->checkedId();
    const bool serie = tipo == int(EleccionInicio::Tipo::Serie);
    const bool esperar = tipo == int(EleccionInicio::Tipo::Esperar);
    const bool conectar = tipo == int(EleccionInicio::Tipo::Conectar);
    listaPuertos->setEnabled(serie);
    notaPuerto->setEnabled(serie);
    direcciones->setEnabled(esperar);
    campoEquipo->setEnabled(conectar);
    campoPuertoTcp->setEnabled(esperar || conectar);
    if (esperar)
        mostrarDirecciones();
    olvidarFalloAjeno();
}

void DialogoInicio::alCambiarDispositivo()
{
    const QString dispositivo = listaPuertos->currentText().trimmed();
    const int fila = modelo->fila(dispositivo);
    QString nota;
    if (dispositivo.isEmpty()) {
        nota = modelo->puertos().isEmpty() ? QStringLiteral(
                   "No se encontró ningún puerto serie: enchufe el adaptador USB, "
                   "o escriba el dispositivo, como /dev/ttyUSB0.")
                                           : QStringLiteral("Elija un puerto de la lista, o escriba su dispositivo.");
    } else if (fila >= 0) {
        const PuertoSerie &puerto = modelo->puertos().at(fila);
        nota = detalles(puerto);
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
    notaPuerto->setVisible(!nota.isEmpty());
    olvidarFalloAjeno();
}

void DialogoInicio::mostrarDirecciones()
{
    // As the other player types them: with the port when it is not the usual one.
    const quint16 puerto = quint16(campoPuertoTcp->value());
    QStringList propias;
    for (const QString &direccion : direccionesDeEsteEquipo()) {
        const QString equipo = direccion.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(direccion) : direccion;
        propias << (puerto == puertoTcpPorDefecto ? equipo : QStringLiteral("%1:%2").arg(equipo).arg(puerto));
    }
    direcciones->setText(
        propias.isEmpty()
            ? QStringLiteral("No se encontró ninguna dirección de red de este equipo: conéctelo a la red.")
            : QStringLiteral("Direcciones de este equipo: %1. En el otro equipo, elija conectar y escriba una de "
                             "ellas.")
                  .arg(propias.join(QStringLiteral(", "))));
    direcciones->setAccessibleDescription(direcciones->text());
}
