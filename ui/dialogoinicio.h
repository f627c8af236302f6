// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/eleccionenlace.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSpinBox;

// A serial port that the system knows of, as the player picks it.
struct PuertoSerie
{
    QString dispositivo; // /dev/ttyUSB0
    QString descripcion; // FT232R USB UART, where the system knows it
    QString fabricante;  // FTDI, where the system knows it
    bool usb = false;    // an adapter, the likeliest cable on today's computers
    bool operator==(const PuertoSerie &otro) const
    {
        return dispositivo == otro.dispositivo && descripcion == otro.descripcion && fabricante == otro.fabricante
            && usb == otro.usb;
    }
};

// The serial ports of this computer, USB adapters first, then by name.
// Pseudo-terminals and virtual cables are not among them: the player types
// those.
QList<PuertoSerie> puertosDelSistema();
// `puertos` in that order: USB adapters first, then by name as the player
// counts (ttyUSB2 before ttyUSB10).
QList<PuertoSerie> ordenarPuertos(QList<PuertoSerie> puertos);
// This user may read and write the device: a port of a group the user is
// not in (dialout, usually) fails to open.
bool sePuedeAbrir(const QString &dispositivo);
// What a player who may not open `dispositivo` does about it.
QString consejoSinPermiso(const QString &dispositivo);

// The dialog's fields: how the two computers are joined, as chosen at the
// start. Every field is kept whatever the kind, so that the next start
// offers them all again; the link they choose is an EleccionEnlace, as the
// command line's.
struct EleccionInicio
{
    enum class Tipo { Serie, Esperar, Conectar };

    Tipo tipo = Tipo::Serie;
    QString dispositivo;                     // for Serie
    QString equipo;                          // for Conectar: HOST, HOST:PORT or [IPv6]:PORT
    quint16 puertoTcp = puertoTcpPorDefecto; // for Esperar and Conectar (HOST:PORT overrides it)

    // The link chosen; nothing when the other computer is not written as a
    // computer (HOST, HOST:PORT, [IPv6]:PORT).
    std::optional<EleccionEnlace> enlace() const;

    // The choice remembered in `ajustes`, and remembering it there.
    static EleccionInicio recordada(const QSettings &ajustes);
    void recordar(QSettings &ajustes) const;

    bool operator==(const EleccionInicio &otra) const
    {
        return tipo == otra.tipo && dispositivo == otra.dispositivo && equipo == otra.equipo
            && puertoTcp == otra.puertoTcp;
    }
};

// Where the game remembers the start dialog's choice: the user's own
// settings of the game (on Linux, ~/.config/serpientes/serpientes.conf).
QString organizacionAjustes();
QString aplicacionAjustes();

// The serial ports offered by the dialog's list. Each row shows the device
// with its description and maker, and says when this user may not open it;
// editing a row (Qt::EditRole) gives the bare device, which is what an
// editable combo box takes as its text.
class ModeloPuertos : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ModeloPuertos(std::function<bool(const QString &)> accesible, QObject *parent = nullptr);

    int rowCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;

    // Replaces the rows; false, and nothing touched, when they are the same.
    bool poner(const QList<PuertoSerie> &nuevos);
    const QList<PuertoSerie> &puertos() const { return lista; }
    // The row of `dispositivo`, or -1.
    int fila(const QString &dispositivo) const;
    // Whether this user may open the port of `fila`.
    bool accesibleEn(int fila) const { return permisos.value(fila, true); }
    // The text of a row, as the list shows it.
    QString texto(int fila) const;

private:
    std::function<bool(const QString &)> accesible;
    QList<PuertoSerie> lista;
    QList<bool> permisos; // one per row, checked when the rows change
};

// The start dialog: how are the two computers joined? By a serial cable (a
// port from the list, which follows adapters plugged in or pulled out, or a
// device typed by hand), or over the network, waiting for the other computer
// or connecting to it. "Jugar" accepts the choice and remembers it for the
// next start; "Salir" leaves. When the link chosen fails to open, the dialog
// comes back with the reason shown (mostrarFallo) and the choice kept.
class DialogoInicio : public QDialog
{
    Q_OBJECT

public:
    static constexpr int intervaloSondeo = 1000; // ms between two looks at the serial ports

    // Where the ports come from and which of them this user may open; the
    // system's by default, the tests' own otherwise.
    struct Fuentes
    {
        std::function<QList<PuertoSerie>()> listar = puertosDelSistema;
        std::function<bool(const QString &)> accesible = sePuedeAbrir;
    };

    // Opens with the choice remembered in the user's settings.
    explicit DialogoInicio(QWidget *parent = nullptr);
    explicit DialogoInicio(const Fuentes &fuentes, QWidget *parent = nullptr);

    // The choice shown now.
    EleccionInicio eleccion() const;
    // The link chosen, once the dialog was accepted.
    EleccionEnlace enlace() const;
    // Shows `eleccion` as the choice.
    void elegir(const EleccionInicio &eleccion);
    // Why the last attempt with this choice failed, shown above the buttons;
    // an empty text hides it. It goes once the player changes the kind of
    // link or edits the field the reason is about.
    void mostrarFallo(const QString &razon);
    QString fallo() const;

    // Looks at the serial ports now rather than at the next tick of the
    // sondeo timer, keeping the port chosen, and at whether this user may
    // open the one chosen.
    void actualizarPuertos();
    const QTimer &sondeo() const { return temporizador; }
    const ModeloPuertos &modeloPuertos() const { return *modelo; }

    // Checks the choice; a choice that cannot start a game (no device, a
    // malformed address) is told in the dialog, which stays open. A good one
    // is remembered and closes the dialog.
    void accept() override;

    // The controls, for the keyboard, the screen reader and the tests.
    QRadioButton *opcionSerie;
    QRadioButton *opcionEsperar;
    QRadioButton *opcionConectar;
    QComboBox *listaPuertos;
    QLabel *notaPuerto;
    QLabel *direcciones;
    QLineEdit *campoEquipo;
    QSpinBox *campoPuertoTcp;
    QLabel *iconoFallo;
    QLabel *textoFallo;
    QPushButton *botonJugar;
    QPushButton *botonSalir;

protected:
    // The ports are looked at only while the dialog shows.
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    void construir();
    void alCambiarTipo();
    void alCambiarDispositivo();
    void mostrarDirecciones();
    // The reason shown is about a choice the player has changed since.
    void olvidarFalloAjeno();
    // Why `eleccion` cannot start a game, or nothing.
    QString problema(const EleccionInicio &eleccion) const;

    Fuentes fuentes;
    ModeloPuertos *modelo;
    QButtonGroup *tipos;
    QTimer temporizador;
    EleccionInicio eleccionDelFallo; // the choice the reason shown is about
    bool poniendoPuertos = false;    // the list is being filled anew, its text for a moment empty
};
