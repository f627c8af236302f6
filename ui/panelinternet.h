// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/eleccionenlace.h"

#include <QHostInfo>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

// The servers of the game across the internet, as the player writes them in
// "Más opciones": a name or an address, with ":PORT" when not 3478. The
// STUN server tells this computer's address as the internet sees it: a
// public one unless the player changes it; empty: none. The relay (TURN),
// the last resort where no direct path exists, needs an account: none by
// default. Its password is no setting: it is kept in the desktop's keyring.
struct ServidoresInternet
{
    static QString stunPorDefecto();

    QString stun = stunPorDefecto();
    QString turn;
    QString usuarioTurn;

    // The relay's account, as the keyring knows its password: USER@SERVER.
    QString cuentaTurn() const { return usuarioTurn + QLatin1Char('@') + turn; }

    // As remembered beside the start dialog's choice, and remembering them.
    static ServidoresInternet recordados(const QSettings &ajustes);
    void recordar(QSettings &ajustes) const;
};

// The start dialog's way across the internet: "Invitar" finds the ways this
// computer can be reached and shows the invitation, to copy and send to the
// other player by any chat, then waits for the answer pasted below it;
// "Unirse" takes the invitation pasted and shows the answer to send back.
// Each step says what is happening. Once ICE has found a path, the panel
// says so (conectado) and hands the connected transport to the game window.
// A code refused is told (rechazo) and another may be pasted; a failure
// ends the exchange and is told (fallo), and "Invitar" or "Unirse" starts
// anew. "Más opciones…" sets the STUN server and the relay; the relay's
// password is read from the desktop's keyring as an exchange starts, or
// asked for where there is no keyring (or it has none).
class PanelInternet : public QWidget
{
    Q_OBJECT

public:
    // Where the module is loaded from; whether ICE looks on this computer's
    // loopback address alone, asking no server and no router (the tests).
    struct Fuentes
    {
        QStringList carpetasModulo = carpetasModuloInternet();
        bool soloEsteEquipo = false;
    };

    explicit PanelInternet(const Fuentes &fuentes, QWidget *parent = nullptr);
    ~PanelInternet() override;

    // The side this computer plays (Invitar or Unirse) since the player
    // chose it; nothing before.
    std::optional<EleccionEnlace::Via> papel() const { return suPapel; }
    // Where ICE looks for addresses: as the transport of the exchange under
    // way got them, or as the last exchange started.
    AjustesIce ajustes() const { return transporte ? transporte->ajustes() : ajustesUsados; }
    // An exchange is under way.
    bool enCurso() const;
    // "Jugar": the code pasted goes to the exchange. Why nothing can go
    // (no exchange under way, nothing pasted), or nothing.
    QString usarCodigo();
    // Ends the exchange under way, if any, lets its sockets go, and shows
    // the panel as it was at first.
    void cancelar();
    // The transport, once connected, for the game window's link to open;
    // the panel keeps nothing of it.
    std::unique_ptr<Transporte> tomarTransporte();

    const ServidoresInternet &servidores() const { return susServidores; }
    void ponerServidores(const ServidoresInternet &servidores) { susServidores = servidores; }

    // The controls, for the keyboard, the screen reader and the tests.
    QPushButton *botonInvitar;
    QPushButton *botonUnirse;
    QPushButton *botonOpciones;
    QLabel *paso; // what is happening, or what to do now
    QLineEdit *codigoPropio;
    QPushButton *botonCopiar;
    QLabel *etiquetaOtro;
    QLineEdit *codigoOtro;

signals:
    void conectado();
    void fallo(const QString &razon);
    void rechazo(const QString &razon);
    // A step went well: a reason shown before is about a step behind.
    void avanza();

private:
    void construir();
    void empezar(EleccionEnlace::Via papel);
    // libnice takes numeric addresses: the server's name is looked up
    // first, without blocking the window.
    void buscarServidor();
    // Then the relay's name, and its password.
    void buscarRelevo();
    // The numeric address of server `texto` (a name, an address, its port
    // the usual one unless given), looked up without blocking the window,
    // for `hallada` as ADDRESS:PORT; a server written wrong or not found
    // ends the exchange with why.
    enum class Servidor { Stun, Turn };
    void buscarDireccion(const QString &texto, Servidor cual, const std::function<void(const QString &)> &hallada);
    void buscarClave();
    void pedirClave(const RespuestaLlavero &llavero);
    void abrirTransporte();
    void alCodigoPropio(const QString &codigo);
    void alBuscarCamino();
    void alSuceso(const SucesoEnlace &suceso);
    void alFallar(std::exception_ptr causa);
    // Ends the exchange, and tells `razon` unless it is empty.
    void terminar(const QString &razon);
    // Lets the exchange's transport and name lookup go.
    void soltar();
    void mostrarPaso(const QString &texto);
    void mostrarCodigoPropio(const QString &codigo);
    void pedirCodigoOtro(const QString &etiqueta);
    void masOpciones();
    // The module, which reaches the keyring; nothing, and why, when it
    // cannot be loaded.
    FabricaInternet *modulo(QString &porque) const;
    // Keeps the relay's password typed by the player, in the keyring too
    // where there is one.
    void guardarClave(const QByteArray &clave, bool enLlavero);

    Fuentes fuentes;
    ServidoresInternet susServidores;
    std::optional<EleccionEnlace::Via> suPapel;
    AjustesIce ajustesUsados;
    std::unique_ptr<TransporteInternet> transporte;
    int busquedaServidor = -1; // the name lookup under way, or -1
    // The relay's password, as read or typed, and its account; it lives
    // as long as the dialog, never in the settings file.
    QByteArray claveTurn;
    QString cuentaClave;
    // The answers of the keyring and the question for the password, while
    // the exchange waits for them: gone with it.
    QObject *esperas = nullptr;
    bool buscandoCamino = false;
    std::optional<SucesoEnlace> ultimoSuceso; // the transport's last report
};
