// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QAction;
class QMenu;
struct InformeDeFallo;

// The way back from a game window to the start dialog it was opened from.
// Such a window goes back when its link cannot open or fails later (the
// dialog then shows why, instead of an error box), and when the player
// chooses Juego → "Cambiar conexión…". A window started from the command
// line has no way back: no such item, and its failures end the program
// after their box.
class VueltaAlInicio
{
public:
    explicit VueltaAlInicio(bool ofrecida)
        : hayVuelta(ofrecida)
    {
    }

    // The window was opened from the start dialog.
    bool ofrecida() const { return hayVuelta; }
    // "Cambiar conexión…" in `menu`, right after `despues`; nothing, and
    // nullptr, for a window with no way back.
    QAction *ofrecerEn(QMenu *menu, QAction *despues) const;

    // The player chose to change the link: back, with no reason to show.
    void pedir() { volviendo = true; }
    // An error ended the window. True when it takes it back to the dialog
    // (a failure of the link, in a window with a way back): its reason is
    // kept for the dialog to show, and written to the terminal.
    bool porFallo(const InformeDeFallo &informe);

    // The window ends to go back; why, in the dialog's words (empty when
    // the player asked).
    bool vuelve() const { return volviendo; }
    QString razon() const { return porque; }

private:
    bool hayVuelta;
    bool volviendo = false;
    QString porque;
};

// The menu item's caption.
QString textoCambiarConexion();
