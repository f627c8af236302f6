// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/eleccionenlace.h"
#include "panelinternet.h"
#include "puertos.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSpinBox;

// The dialog's fields: how the two computers are joined, as chosen at the
// start. Every field is kept whatever the kind, so that the next start
// offers them all again; the link they choose is an EleccionEnlace, as the
// command line's.
struct EleccionInicio
{
    using Via = EleccionEnlace::Via;

    // Across the internet, Invitar until the player chose a side.
    Via via = Via::Cable;
    QString dispositivo;                     // for Cable
    QString equipo;                          // for Conexion: HOST, HOST:PORT or [IPv6]:PORT
    quint16 puertoTcp = puertoTcpPorDefecto; // for Escucha and Conexion (HOST:PORT overrides it)

    // The link chosen; nothing when the other computer is not written as a
    // computer (HOST, HOST:PORT, [IPv6]:PORT).
    std::optional<EleccionEnlace> enlace() const;

    // The choice remembered in `ajustes`, and remembering it there. The
    // dialog keeps it in the application's settings, under the names that
    // the program gives itself as it starts (on Linux,
    // ~/.config/serpientes/serpientes.conf).
    static EleccionInicio recordada(const QSettings &ajustes);
    void recordar(QSettings &ajustes) const;

    bool operator==(const EleccionInicio &otra) const
    {
        return via == otra.via && dispositivo == otra.dispositivo && equipo == otra.equipo
            && puertoTcp == otra.puertoTcp;
    }
};

// The start dialog: how are the two computers joined? By a serial cable (a
// port from the list, which follows adapters plugged in or pulled out, or a
// device typed by hand), over the network, waiting for the other computer
// or connecting to it, or across the internet with the codes of an
// invitation (PanelInternet). "Jugar" accepts the choice and remembers it for the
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
        PanelInternet::Fuentes internet;
    };

    // Opens with the choice remembered in the user's settings.
    explicit DialogoInicio(QWidget *parent = nullptr);
    explicit DialogoInicio(const Fuentes &fuentes, QWidget *parent = nullptr);

    // The choice shown now.
    EleccionInicio eleccion() const;
    // The link chosen, once the dialog was accepted.
    EleccionEnlace enlace() const;
    // Across the internet, the transport on which the dialog found the
    // path to the other computer; nothing for the other ways.
    std::unique_ptr<Transporte> tomarTransporte();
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
    // is remembered and closes the dialog. Across the internet, it hands
    // the code pasted to the exchange: the dialog closes once the path to
    // the other computer is found.
    void accept() override;

    // The controls, for the keyboard, the screen reader and the tests.
    QRadioButton *opcionSerie;
    QRadioButton *opcionEsperar;
    QRadioButton *opcionConectar;
    QRadioButton *opcionInternet;
    PanelInternet *panelInternet;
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
    // The dialog's widgets, built in this order by construir().
    void construir();
    void crearOpciones();
    void crearCamposSerie();
    void crearCamposRed();
    void crearCamposInternet();
    void crearAviso();
    void crearBotones();
    void nombrarParaElLector();
    void colocar();
    void ordenarTabulador();
    void seguirCambios();
    // The left margin that puts a choice's own controls below its text.
    int sangria() const;

    void alCambiarVia();
    void alCambiarDispositivo();
    void mostrarDirecciones();
    // The reason shown is about a choice the player has changed since.
    void olvidarFalloAjeno();
    // Remembers the choice and closes the dialog.
    void aceptar();
    // Why `eleccion` cannot start a game, or nothing.
    QString problema(const EleccionInicio &eleccion) const;

    Fuentes fuentes;
    ModeloPuertos *modelo;
    QButtonGroup *vias;
    QDialogButtonBox *botones;
    QTimer temporizador;
    EleccionInicio eleccionDelFallo; // the choice the reason shown is about
    bool poniendoPuertos = false;    // the list is being filled anew, its text for a moment empty
};
