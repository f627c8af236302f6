#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Replays, on the real program, rolls that come out of step with the window.

The window runs on one end of a virtual null-modem cable (socat); this script
plays the other computer on the far end, writing and reading exactly what the
other program would (" 5"), and presses the window's buttons with xdotool.
After each step it takes a screenshot, to be looked at by a person: the
script checks only what it can see from outside (the rolls the window sends,
its windows, its exit status and its lock file).

    xvfb-run -a -s '-screen 0 1280x1024x24' scripts/repeticion.py [SCENARIO...]

Scenarios: juntas, empate, ruido, ruido_junto, letra_junta, nuevo, cable, senales,
red (all when none is named). Screenshots go to $REPETICION_DIR (default /tmp/repeticion).
Needs: socat, xdotool, imagemagick (import), a built build/serpientes.
"""
import os
import select
import signal
import subprocess
import sys
import termios
import time
import tty

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMA = os.environ.get('SERPIENTES', os.path.join(RAIZ, 'build', 'serpientes'))
SALIDA = os.environ.get('REPETICION_DIR', '/tmp/repeticion')
TITULO = 'Serpientes y Escaleras'
ALTO_CLIENTE = 434  # the window's client area, in pixels, below the menu bar


def registro(texto):
    print(time.strftime('%H:%M:%S'), texto, flush=True)


def xdotool(*argumentos):
    return subprocess.run(['xdotool', *argumentos], capture_output=True, text=True).stdout


class Cable:
    """A virtual null-modem cable; this script holds the far end."""

    def __init__(self, a='/tmp/rpA', b='/tmp/rpB'):
        self.a, self.b = a, b
        self.socat = subprocess.Popen(
            ['socat', f'pty,raw,echo=0,link={a}', f'pty,raw,echo=0,link={b}'],
            stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(a) and os.path.exists(b):
                break
            time.sleep(0.1)
        else:
            raise RuntimeError('socat made no cable')
        self.fd = os.open(b, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd, termios.TCSANOW)
        registro(f'cable {a} <-> {b}, socat pid {self.socat.pid}')

    def enviar(self, datos):
        os.write(self.fd, datos)
        registro(f'far end sends {datos!r}')

    def leer(self, espera=1.0, cuantos=None):
        """Whatever the window sent within `espera` seconds (or `cuantos` bytes)."""
        datos = b''
        limite = time.monotonic() + espera
        while (cuantos is None or len(datos) < cuantos) and time.monotonic() < limite:
            listos, _, _ = select.select([self.fd], [], [], max(0.0, limite - time.monotonic()))
            if listos:
                try:
                    datos += os.read(self.fd, 1024)
                except OSError:
                    break
        registro(f'far end read {datos!r}')
        return datos

    def leer_tirada(self):
        datos = self.leer(5.0, 2)
        if len(datos) != 2 or datos[:1] != b' ' or not datos[1:].isdigit():
            raise RuntimeError(f'the window sent no roll: {datos!r}')
        return int(datos[1:])

    def cerrar_extremo(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def cortar(self):
        """The cable goes: the far end closed and socat ended by its pid."""
        self.cerrar_extremo()
        if self.socat.poll() is None:
            self.socat.terminate()
        self.socat.wait(5)
        registro(f'cable cut (socat exit {self.socat.returncode})')


class Ventana:
    """The real program on one end of the cable."""

    def __init__(self, puerto, *opciones, geometria='+0+0'):
        self.registro_err = open(os.path.join(SALIDA, 'stderr.log'), 'ab')
        self.proc = subprocess.Popen([PROGRAMA, *opciones, *(['--port', puerto] if puerto else []),
                                      '-geometry', geometria],
                                     stdout=self.registro_err, stderr=self.registro_err)
        for _ in range(150):
            principal = xdotool('search', '--all', '--onlyvisible', '--pid', str(self.proc.pid),
                                '--name', TITULO).split()
            if principal:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError('the window did not show')
        time.sleep(0.5)
        self.id = principal[0]
        geometria = dict(l.split('=') for l in xdotool('getwindowgeometry', '--shell', self.id).split())
        self.x, self.y = int(geometria['X']), int(geometria['Y'])
        self.barra = int(geometria['HEIGHT']) - ALTO_CLIENTE
        registro(f'window pid {self.proc.pid}, menu bar {self.barra} px')

    def ventanas(self):
        """Its visible windows: more than one while a message box is open."""
        return xdotool('search', '--onlyvisible', '--pid', str(self.proc.pid)).split()

    def pulsar(self, izquierda, arriba, ancho, alto, nombre=''):
        x = self.x + (izquierda + ancho // 2) // 15
        y = self.y + self.barra + (arriba + alto // 2) // 15
        xdotool('mousemove', str(x), str(y), 'click', '1')
        registro(f'window: click {nombre}')

    def turno(self):
        self.pulsar(8880, 1800, 855, 495, '"Turno"')

    def tirar(self):
        self.pulsar(8880, 600, 1575, 855, '"Tirar Dado"')

    def tecla(self, *teclas):
        xdotool('key', '--clearmodifiers', *teclas)
        registro(f'keys {" ".join(teclas)}')
        time.sleep(0.3)

    def instrucciones(self):
        """Ayuda -> Instrucciones: a click on the menu, then its second item by keyboard."""
        xdotool('mousemove', str(self.x + 76), str(self.y + self.barra // 2), 'click', '1')
        time.sleep(0.4)
        self.tecla('Down')
        self.tecla('Down')
        self.tecla('Return')
        self.esperar_ventanas(2)

    def esperar_ventanas(self, cuantas, espera=5.0):
        limite = time.monotonic() + espera
        while len(self.ventanas()) != cuantas and time.monotonic() < limite:
            time.sleep(0.1)
        registro(f'windows open: {len(self.ventanas())}')

    def cerrar_caja(self):
        """Aceptar on the box that is open (Return: its default button)."""
        ventanas = self.ventanas()
        if len(ventanas) > 1:
            xdotool('windowfocus', '--sync', [v for v in ventanas if v != self.id][-1])
            self.tecla('Return')
            self.esperar_ventanas(len(ventanas) - 1, 2.0)
        time.sleep(0.3)

    def captura(self, nombre, recorte='1000x640+0+0'):
        archivo = os.path.join(SALIDA, nombre + '.png')
        subprocess.run(['import', '-window', 'root', '-crop', recorte, '+repage', archivo],
                       check=False)
        registro(f'screenshot {archivo}')

    def esperar_fin(self, espera=5):
        try:
            return self.proc.wait(espera)
        except subprocess.TimeoutExpired:
            return None

    def terminar(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


def pasos(n):
    """A walk of n steps takes n ticks of half a second."""
    time.sleep(n * 0.5 + 1.0)


def negociacion_ajena_gana(ventana, cable, nombre):
    """Turn order decided with the far end starting: it rolls 6 against r < 6."""
    while True:
        ventana.turno()
        propia = cable.leer_tirada()
        cable.enviar(b' 6')
        time.sleep(0.8)
        if propia < 6:
            ventana.captura(nombre)
            return propia


# --- Scenarios --------------------------------------------------------------

def juntas(cable, ventana):
    """Rolls read together: the far end's roll and its first move arrive while a box is open."""
    while True:
        ventana.turno()
        r = cable.leer_tirada()
        if r < 6:
            break
        cable.enviar(b' 6')  # a tie: both roll again
        time.sleep(0.8)
    ventana.instrucciones()
    ventana.captura('juntas-1-caja')
    cable.enviar(b' 6')
    cable.enviar(b' 2')
    time.sleep(0.5)
    ventana.cerrar_caja()
    ventana.captura('juntas-2-cerrada')
    pasos(2)
    ventana.captura('juntas-3-caminado')
    registro(f'own roll {r} against 6: expected "Comienza la Ficha2", token 2 walks 2, "Tirar Dado" offered')
    cable.leer(0.5)


def empate(cable, ventana):
    """A tie read together with the far end's next roll for the turn order."""
    ventana.turno()
    r = cable.leer_tirada()
    ventana.instrucciones()
    cable.enviar(b' %d' % r)
    cable.enviar(b' 2')
    time.sleep(0.5)
    ventana.cerrar_caja()
    ventana.captura('empate-1-cerrada')
    ventana.turno()
    r2 = cable.leer_tirada()
    time.sleep(0.8)
    ventana.captura('empate-2-turno')
    registro(f'own rolls {r}, {r2}; far end {r}, 2: expected "Volver a tirar", then '
             f'{"Comienza la Ficha1" if r2 > 2 else "Comienza la Ficha2" if r2 < 2 else "Volver a tirar"}')


def ruido(cable, ventana):
    """Line noise around the window's "Turno": no decision until a real roll."""
    for b in (b'\x00', b'\xff', b'x'):
        cable.enviar(b)
        time.sleep(0.3)
    ventana.captura('ruido-1-antes')
    ventana.turno()
    r = cable.leer_tirada()
    for b in (b'\x00', b'\xff', b'x'):
        cable.enviar(b)
        time.sleep(0.3)
    time.sleep(0.5)
    ventana.captura('ruido-2-despues')
    ajena = 6 if r < 6 else 1
    cable.enviar(b' %d' % ajena)
    time.sleep(0.8)
    ventana.captura('ruido-3-decidido')
    registro(f'own roll {r}, far end {ajena}: expected '
             f'{"Comienza la Ficha2" if ajena > r else "Comienza la Ficha1"}')
    cable.leer(0.5)


def ruido_junto(cable, ventana, ruido=b'\x00', nombre='ruido-junto'):
    """A noise byte read together with the far end's roll (a box open meanwhile)."""
    ventana.turno()
    r = cable.leer_tirada()
    ventana.instrucciones()
    ajena = 6 if r < 6 else 1
    cable.enviar(ruido)
    cable.enviar(b' %d' % ajena)
    time.sleep(0.5)
    ventana.cerrar_caja()
    time.sleep(0.8)
    ventana.captura(nombre + '-1')
    registro(f'own roll {r}, far end {ajena}: expected '
             f'{"Comienza la Ficha2" if ajena > r else "Comienza la Ficha1"}')
    if ajena > r:  # the far end has decided that it starts: its first move, noise before it
        cable.enviar(ruido + b' 2')
        pasos(2)
        ventana.captura(nombre + '-2')
        registro('after the far end\'s first move " 2": expected token 2 on 99, "Tirar Dado" offered')
        ventana.tirar()
        propia = cable.leer_tirada()
        pasos(propia)
        ventana.captura(nombre + '-3')
        registro(f'after the window\'s own move {propia}: expected token 1 {propia} squares on from 97, '
                 'turning back at 100, and no button offered')
    cable.leer(0.5)


def letra_junta(cable, ventana):
    """A printable stray byte ("x") read together with the far end's roll."""
    ruido_junto(cable, ventana, b'x', 'letra-junta')


def nuevo(cable, ventana):
    """The far end rolls 3, starts anew and rolls 6, before the window's "Turno"."""
    cable.enviar(b' 3')
    time.sleep(1.0)
    cable.enviar(b' 6')
    time.sleep(0.8)
    ventana.captura('nuevo-1-antes')
    ventana.turno()
    r = cable.leer_tirada()
    time.sleep(0.8)
    ventana.captura('nuevo-2-decidido')
    registro(f'own roll {r} against 6: expected {"Comienza la Ficha2" if r < 6 else "Volver a tirar"}')


def cable_se_va(cable, ventana):
    """The cable goes while a box is open with a roll waiting."""
    negociacion_ajena_gana(ventana, cable, 'cable-1-decidido')
    ventana.instrucciones()
    cable.enviar(b' 2')
    time.sleep(0.3)
    cable.cortar()
    time.sleep(0.5)
    ventana.captura('cable-2-caja')
    ventana.cerrar_caja()
    time.sleep(1.0)
    ventana.captura('cable-3-aviso')
    ventana.cerrar_caja()
    registro(f'exit status {ventana.esperar_fin()}')


def bloqueo(dispositivo):
    nombre = dispositivo[5:] if dispositivo.startswith('/dev/') else dispositivo
    return '/run/lock/LCK..' + nombre.replace('/', '_')


def senales():
    """SIGTERM, SIGINT, SIGHUP: the program ends and leaves no lock file."""
    for senal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        cable = Cable()
        ventana = Ventana(cable.a)
        archivo = bloqueo(cable.a)
        registro(f'lock {archivo} while running: {os.path.exists(archivo)}')
        os.kill(ventana.proc.pid, senal)
        estado = ventana.esperar_fin()
        registro(f'{senal.name}: exit status {estado}, lock left: {os.path.exists(archivo)}')
        segunda = Ventana(cable.a)
        time.sleep(0.5)
        registro(f'second start on {cable.a}: running {segunda.proc.poll() is None}, '
                 f'windows {len(segunda.ventanas())}')
        segunda.captura(f'senales-{senal.name}')
        segunda.terminar()
        cable.cortar()


def red():
    """Over loopback TCP, started in either order: both connect; "Turno" on both."""
    for orden in (('--listen', '--connect'), ('--connect', '--listen')):
        ventanas = {}
        for modo in orden:
            if modo == '--listen':
                ventanas[modo] = Ventana(None, '--listen', '--tcp-port', '5601', geometria='+0+0')
            else:
                ventanas[modo] = Ventana(None, '--connect', '127.0.0.1:5601', geometria='+0+520')
            time.sleep(1.5)
        time.sleep(1.5)
        nombre = 'red' + ''.join(orden).replace('--', '-')
        ventanas['--listen'].captura(nombre + '-1', '1000x1024+0+0')
        ventanas['--listen'].turno()
        ventanas['--connect'].turno()
        time.sleep(1.5)
        ventanas['--listen'].captura(nombre + '-2', '1000x1024+0+0')
        for ventana in ventanas.values():
            ventana.terminar()


ESCENARIOS = {'juntas': juntas, 'empate': empate, 'ruido': ruido, 'ruido_junto': ruido_junto,
              'letra_junta': letra_junta, 'nuevo': nuevo, 'cable': cable_se_va}


def main():
    os.makedirs(SALIDA, exist_ok=True)
    nombres = sys.argv[1:] or [*ESCENARIOS, 'senales', 'red']
    for nombre in nombres:
        registro(f'--- {nombre}')
        if nombre in ('senales', 'red'):
            globals()[nombre]()
            continue
        cable = Cable()
        ventana = Ventana(cable.a)
        try:
            ESCENARIOS[nombre](cable, ventana)
        finally:
            ventana.terminar()
            if cable.socat.poll() is None:
                cable.cortar()


if __name__ == '__main__':
    main()
