#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Replays, on the real program, rolls that come out of step with the window.

The window runs on one end of a virtual null-modem cable (socat) on a virtual
display of its own (Xvfb, 1280 x 1024); this script plays the other computer
on the far end, writing and reading exactly what the other program would
(" 5"), and presses the window's buttons with xdotool. It checks what it can
see from outside: the rolls the window sends, and so whether "Turno" or
"Tirar Dado" is offered (a click on a hidden button sends nothing), its
message boxes, its exit status, what it writes to the terminal and its lock
file. What only the window shows (the labels, the status bar, the tokens) is
left in screenshots, and the log says what each should show.

    scripts/repeticion.py [SCENARIO...]

Scenarios: juntas, empate, ruido, ruido_junto, letra_junta, nuevo, cable,
senales, red (all when none is named). Exits 1 when a check fails.
Screenshots and the program's terminal output go to $REPETICION_DIR
(default /tmp/repeticion); the program is $SERPIENTES (default
build/serpientes). Needs: Xvfb, xdotool, socat, imagemagick (import).
CTest runs it in the shipping build (ctest -L entrega).
"""
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
import tty

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMA = os.environ.get('SERPIENTES', os.path.join(RAIZ, 'build', 'serpientes'))
SALIDA = os.environ.get('REPETICION_DIR', '/tmp/repeticion')
TITULO = 'Serpientes y Escaleras'
ALTO_CLIENTE = 434  # the window's client area, in pixels, below the menu bar
PASO = 0.5  # seconds between two steps of a walking token
# The folders where the serial port looks for its lock file, in order.
CARPETAS_BLOQUEO = ('/var/lock', '/etc/locks', '/var/spool/locks', '/var/spool/uucp', '/tmp')


class Fallo(Exception):
    """A check failed: what was expected, and what happened."""


def registro(texto):
    print(time.strftime('%H:%M:%S'), texto, flush=True)


def comprobar(condicion, texto):
    if not condicion:
        raise Fallo(texto)
    registro(f'ok: {texto}')


def esperar(condicion, espera, intervalo=0.1):
    """Whether `condicion` came true within `espera` seconds."""
    limite = time.monotonic() + espera
    while True:
        if condicion():
            return True
        if time.monotonic() >= limite:
            return False
        time.sleep(intervalo)


def xdotool(*argumentos):
    return subprocess.run(['xdotool', *argumentos], capture_output=True, text=True, timeout=10).stdout


class Pantalla:
    """A virtual display of its own, so that nothing else gets the clicks."""

    def __init__(self, trabajo):
        leer, escribir = os.pipe()
        self.xvfb = subprocess.Popen(
            ['Xvfb', '-displayfd', str(escribir), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
             '-noreset'],
            pass_fds=(escribir,), stderr=subprocess.DEVNULL)
        os.close(escribir)
        # The display's number and a line feed, once it takes connections.
        # Xvfb ends if it cannot write all of it: the pipe stays open until
        # the line feed has come.
        numero = b''
        limite = time.monotonic() + 10
        while not numero.endswith(b'\n') and time.monotonic() < limite:
            listos, _, _ = select.select([leer], [], [], max(0.0, limite - time.monotonic()))
            trozo = os.read(leer, 16) if listos else b''
            if not trozo:
                break
            numero += trozo
        os.close(leer)
        numero = numero.decode().strip()
        if not numero:
            self.cerrar()
            raise RuntimeError('Xvfb did not start')
        os.environ['DISPLAY'] = ':' + numero
        os.environ['XDG_RUNTIME_DIR'] = trabajo
        os.environ['QT_QPA_PLATFORM'] = 'xcb'
        os.environ['LANG'] = 'C.UTF-8'
        registro(f'display :{numero}')

    def cerrar(self):
        self.xvfb.terminate()
        self.xvfb.wait(5)


class Cable:
    """A virtual null-modem cable; this script holds the far end."""

    def __init__(self, carpeta):
        self.a, self.b = os.path.join(carpeta, 'rpA'), os.path.join(carpeta, 'rpB')
        for extremo in (self.a, self.b):
            if os.path.lexists(extremo):
                os.unlink(extremo)
        self.socat = subprocess.Popen(
            ['socat', f'pty,raw,echo=0,link={self.a}', f'pty,raw,echo=0,link={self.b}'],
            stderr=subprocess.DEVNULL)
        if not esperar(lambda: os.path.exists(self.a) and os.path.exists(self.b), 5):
            self.socat.terminate()
            self.socat.wait(5)
            raise Fallo('socat made no cable')
        self.fd = os.open(self.b, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd, termios.TCSANOW)
        registro(f'cable {self.a} <-> {self.b}, socat pid {self.socat.pid}')

    def enviar(self, datos):
        os.write(self.fd, datos)
        registro(f'far end sends {datos!r}')

    def leer(self, espera=1.0, cuantos=None, callado=False):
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
        if datos or not callado:
            registro(f'far end read {datos!r}')
        return datos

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


def tirada(datos):
    """The roll that `datos` holds, one message (" 5"), else a failed check."""
    comprobar(len(datos) == 2 and datos[:1] == b' ' and b'1' <= datos[1:] <= b'6',
              f'the window sent one roll message: {datos!r}')
    return int(datos[1:])


class Ventana:
    """The real program on one end of the cable."""

    def __init__(self, puerto, *opciones, geometria='+0+0', nombre='ventana'):
        self.terminal = os.path.join(SALIDA, nombre + '.log')
        with open(self.terminal, 'ab') as salida:
            self.proc = subprocess.Popen([PROGRAMA, *opciones, *(['--port', puerto] if puerto else []),
                                          '-geometry', geometria],
                                         stdout=salida, stderr=salida)
        principal = []

        def mostrada():
            principal[:] = xdotool('search', '--all', '--onlyvisible', '--pid', str(self.proc.pid),
                                   '--name', TITULO).split()
            return principal or self.proc.poll() is not None

        if not esperar(mostrada, 15) or not principal:
            estado = self.proc.poll()
            self.terminar()
            raise Fallo(f'the window did not show (exit status {estado}; see {self.terminal})')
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

    def instrucciones(self):
        """Ayuda -> Instrucciones, by its key (F1): a message box opens."""
        xdotool('windowfocus', '--sync', self.id)
        self.tecla('F1')
        comprobar(self.esperar_ventanas(2), 'the instructions opened')

    def esperar_ventanas(self, cuantas, espera=5.0):
        return esperar(lambda: len(self.ventanas()) == cuantas, espera)

    def cerrar_caja(self):
        """Aceptar on the box that is open (Return: its default button)."""
        cajas = [v for v in self.ventanas() if v != self.id]
        comprobar(cajas, 'a message box is open')
        xdotool('windowfocus', '--sync', cajas[-1])
        self.tecla('Return')
        comprobar(esperar(lambda: cajas[-1] not in self.ventanas(), 5), 'the box closed')

    def captura(self, nombre, recorte='1000x640+0+0'):
        archivo = os.path.join(SALIDA, nombre + '.png')
        subprocess.run(['import', '-window', 'root', '-crop', recorte, '+repage', archivo],
                       check=False, timeout=20)
        registro(f'screenshot {archivo}')

    def esperar_fin(self, espera=5):
        try:
            return self.proc.wait(espera)
        except subprocess.TimeoutExpired:
            return None

    def terminar(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            if self.esperar_fin() is None:
                self.proc.kill()
                self.proc.wait(5)


# --- What the window offers, seen from the far end ----------------------------

def pulsar_turno(ventana, cable):
    """ "Turno", and the roll it sends (the click may come before the window
    is ready for it: pressed again until the roll comes, for 5 s)."""
    limite = time.monotonic() + 5
    while True:
        ventana.turno()
        datos = cable.leer(0.5, 2, callado=True)
        if datos or time.monotonic() >= limite:
            return tirada(datos)


def tirar_cuando_se_ofrezca(ventana, cable, espera):
    """ "Tirar Dado" pressed until the window sends a roll, for `espera`
    seconds: the roll, or None if the button was never offered."""
    limite = time.monotonic() + espera
    while True:
        ventana.tirar()
        datos = cable.leer(0.4, 2, callado=True)
        if datos:
            return tirada(datos)
        if time.monotonic() >= limite:
            registro('"Tirar Dado" not offered')
            return None


def comprobar_turno_decidido(ventana, cable, propia, ajena, nombre):
    """The turn order decided with `propia` against `ajena`: "Tirar Dado" is
    offered to the higher roll only. When the far end starts it moves 1, and
    then the window's player may roll. Returns the window's first move."""
    if propia > ajena:
        movida = tirar_cuando_se_ofrezca(ventana, cable, 3)
        comprobar(movida is not None, f'{propia} against {ajena}: the window starts, "Tirar Dado" offered')
        return movida
    time.sleep(0.5)
    comprobar(tirar_cuando_se_ofrezca(ventana, cable, 0.5) is None,
              f'{propia} against {ajena}: the far end starts, "Tirar Dado" not offered')
    ventana.captura(nombre)
    cable.enviar(b' 1')
    movida = tirar_cuando_se_ofrezca(ventana, cable, 3 + PASO)
    comprobar(movida is not None, 'after the far end\'s move " 1": token 2 walked it, "Tirar Dado" offered')
    return movida


def negociacion_ajena_gana(ventana, cable, nombre):
    """Turn order decided with the far end starting: it rolls 6 against r < 6."""
    while True:
        propia = pulsar_turno(ventana, cable)
        cable.enviar(b' 6')
        if propia < 6:
            time.sleep(0.5)
            ventana.captura(nombre)
            return propia
        registro('a tie: both roll again')


def esperar_camino(pasos):
    """A walk of n steps takes n ticks of half a second."""
    time.sleep(pasos * PASO + 0.3)


# --- Scenarios --------------------------------------------------------------

def juntas(cable, ventana):
    """Rolls read together: the far end's roll and its first move arrive while a box is open."""
    while True:
        r = pulsar_turno(ventana, cable)
        if r < 6:
            break
        cable.enviar(b' 6')  # a tie: both roll again
    ventana.instrucciones()
    ventana.captura('juntas-1-caja')
    cable.enviar(b' 6')
    cable.enviar(b' 2')
    time.sleep(0.3)
    ventana.cerrar_caja()
    ventana.captura('juntas-2-cerrada')
    registro(f'own roll {r} against 6: expected "Comienza la Ficha2", token 2 walks 2, "Tirar Dado" offered')
    comprobar(tirar_cuando_se_ofrezca(ventana, cable, 2 * PASO + 3) is not None,
              'the far end\'s " 6" and " 2" read together: token 2 walked 2, "Tirar Dado" offered')
    ventana.captura('juntas-3-caminado')


def empate(cable, ventana):
    """A tie read together with the far end's next roll for the turn order."""
    r = pulsar_turno(ventana, cable)
    ventana.instrucciones()
    cable.enviar(b' %d' % r)
    cable.enviar(b' 2')
    time.sleep(0.3)
    ventana.cerrar_caja()
    ventana.captura('empate-1-cerrada')
    registro('expected "Volver a tirar", "Turno" offered again')
    r2 = pulsar_turno(ventana, cable)
    registro(f'own rolls {r}, {r2}; far end {r}, 2')
    if r2 == 2:
        registro('expected "Volver a tirar" again')
        pulsar_turno(ventana, cable)
    else:
        registro(f'expected {"Comienza la Ficha1" if r2 > 2 else "Comienza la Ficha2"}')
        comprobar_turno_decidido(ventana, cable, r2, 2, 'empate-2-turno')
    ventana.captura('empate-3-final')


def ruido(cable, ventana):
    """Line noise around the window's "Turno": no decision until a real roll."""
    for b in (b'\x00', b'\xff', b'x'):
        cable.enviar(b)
        time.sleep(0.2)
    ventana.captura('ruido-1-antes')
    registro('expected in the status bar: "Llegó del otro equipo algo que no es una tirada: «␀‹FF›x»; '
             'no cuenta, y la partida sigue."')
    r = pulsar_turno(ventana, cable)
    for b in (b'\x00', b'\xff', b'x'):
        cable.enviar(b)
        time.sleep(0.2)
    ventana.captura('ruido-2-despues')
    registro('expected in the status bar: "…: «␀‹FF›x␀‹FF›x»; si el otro jugador ya tiró, '
             'elijan los dos Juego → Nuevo."')
    comprobar(tirar_cuando_se_ofrezca(ventana, cable, 0.5) is None,
              'noise is no roll: the turn order still waits, "Tirar Dado" not offered')
    ajena = 6 if r < 6 else 1
    cable.enviar(b' %d' % ajena)
    registro(f'own roll {r}, far end {ajena}: expected '
             f'{"Comienza la Ficha2" if ajena > r else "Comienza la Ficha1"}, and no notice in the status bar')
    comprobar_turno_decidido(ventana, cable, r, ajena, 'ruido-3-decidido')
    ventana.captura('ruido-4-movido')


def ruido_junto(cable, ventana, ruido=b'\x00', nombre='ruido-junto'):
    """A noise byte read together with the far end's roll (a box open meanwhile)."""
    r = pulsar_turno(ventana, cable)
    ventana.instrucciones()
    ajena = 6 if r < 6 else 1
    cable.enviar(ruido)
    cable.enviar(b' %d' % ajena)
    time.sleep(0.3)
    ventana.cerrar_caja()
    ventana.captura(nombre + '-1')
    registro(f'own roll {r}, far end {ajena}: expected '
             f'{"Comienza la Ficha2" if ajena > r else "Comienza la Ficha1"}')
    if ajena > r:  # the far end starts: its first move, noise before it
        time.sleep(0.5)
        comprobar(tirar_cuando_se_ofrezca(ventana, cable, 0.5) is None,
                  f'{r} against {ajena}: the far end starts, "Tirar Dado" not offered')
        cable.enviar(ruido + b' 2')
        propia = tirar_cuando_se_ofrezca(ventana, cable, 2 * PASO + 3)
        comprobar(propia is not None,
                  f'after the far end\'s first move {ruido + b" 2"!r}: token 2 walked 2, "Tirar Dado" offered')
        ventana.captura(nombre + '-2')
        registro('expected token 2 on 99')
    else:
        propia = tirar_cuando_se_ofrezca(ventana, cable, 3)
        comprobar(propia is not None, f'{r} against {ajena}: the window starts, "Tirar Dado" offered')
    esperar_camino(propia)
    ventana.captura(nombre + '-3')
    registro(f'after the window\'s own move {propia}: expected token 1 {propia} squares on from 97, '
             'turning back at 100, and no button offered')


def letra_junta(cable, ventana):
    """A printable stray byte ("x") read together with the far end's roll."""
    ruido_junto(cable, ventana, b'x', 'letra-junta')


def nuevo(cable, ventana):
    """The far end rolls 3, starts anew and rolls 6, before the window's "Turno"."""
    cable.enviar(b' 3')
    time.sleep(0.5)
    cable.enviar(b' 6')
    time.sleep(0.5)
    ventana.captura('nuevo-1-antes')
    r = pulsar_turno(ventana, cable)
    registro(f'own roll {r} against 6: expected {"Comienza la Ficha2" if r < 6 else "Volver a tirar"}')
    if r == 6:
        pulsar_turno(ventana, cable)
        registro('a tie against the far end\'s second roll: "Turno" offered again')
    else:
        comprobar_turno_decidido(ventana, cable, r, 6, 'nuevo-2-decidido')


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
    comprobar(ventana.esperar_ventanas(2), 'the lost link is told in a box')
    ventana.captura('cable-3-aviso')
    ventana.cerrar_caja()
    estado = ventana.esperar_fin()
    comprobar(estado == 1, f'the program ends with status 1: {estado}')
    with open(ventana.terminal, encoding='utf-8', errors='replace') as terminal:
        comprobar('Se perdió la conexión con el otro equipo' in terminal.read(),
                  'the terminal says "Se perdió la conexión con el otro equipo"')


def bloqueo(dispositivo):
    """The lock file of `dispositivo`, where the serial port would write it."""
    nombre = dispositivo[5:] if dispositivo.startswith('/dev/') else dispositivo
    for carpeta in CARPETAS_BLOQUEO:
        archivo = os.path.join(carpeta, 'LCK..' + nombre.replace('/', '_'))
        if os.path.exists(archivo):
            return archivo
    return None


def senales(carpeta):
    """SIGTERM, SIGINT, SIGHUP: the program ends and leaves no lock file."""
    for senal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        cable = Cable(carpeta)
        ventana = segunda = None
        try:
            ventana = Ventana(cable.a, nombre=f'senales-{senal.name}')
            archivo = bloqueo(cable.a)
            registro(f'lock while running: {archivo}')
            os.kill(ventana.proc.pid, senal)
            estado = ventana.esperar_fin()
            comprobar(estado == 128 + senal, f'{senal.name}: exit status 128 + {int(senal)}: {estado}')
            comprobar(bloqueo(cable.a) is None, f'{senal.name}: no lock file left')
            segunda = Ventana(cable.a, nombre=f'senales-{senal.name}-segunda')
            comprobar(not esperar(lambda: len(segunda.ventanas()) != 1, 0.5) and segunda.proc.poll() is None,
                      f'a second start on {cable.a} plays, with no box')
            segunda.captura(f'senales-{senal.name}')
        finally:
            for v in (ventana, segunda):
                if v:
                    v.terminar()
            cable.cortar()


def puerto_libre():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def conexion_establecida(puerto):
    """Whether a TCP connection to or from `puerto` on this computer is established."""
    for tabla in ('/proc/net/tcp', '/proc/net/tcp6'):
        try:
            with open(tabla) as lineas:
                next(lineas)
                for linea in lineas:
                    campos = linea.split()
                    local, remoto, estado = campos[1], campos[2], campos[3]
                    if estado == '01' and f':{puerto:04X}' in (local[-5:], remoto[-5:]):
                        return True
        except OSError:
            pass
    return False


def red(_carpeta):
    """Over loopback TCP, started in either order: both connect; "Turno" on both."""
    for orden in (('--listen', '--connect'), ('--connect', '--listen')):
        puerto = str(puerto_libre())
        ventanas = {}
        nombre = 'red' + ''.join(orden).replace('--', '-')
        try:
            for modo in orden:
                if modo == '--listen':
                    ventanas[modo] = Ventana(None, '--listen', '--tcp-port', puerto, geometria='+0+0',
                                             nombre=nombre + '-listen')
                else:
                    ventanas[modo] = Ventana(None, '--connect', '127.0.0.1:' + puerto, geometria='+0+520',
                                             nombre=nombre + '-connect')
            comprobar(esperar(lambda: conexion_establecida(int(puerto)), 5),
                      f'{" then ".join(orden)}: the two programs connected')
            time.sleep(0.3)
            ventanas['--listen'].captura(nombre + '-1', '1000x1024+0+0')
            ventanas['--listen'].turno()
            ventanas['--connect'].turno()
            time.sleep(1.0)
            ventanas['--listen'].captura(nombre + '-2', '1000x1024+0+0')
            registro('expected: both rolls on both windows, and who starts')
            for modo, ventana in ventanas.items():
                comprobar(ventana.proc.poll() is None and len(ventana.ventanas()) == 1,
                          f'{modo}: still playing, no box')
        finally:
            for ventana in ventanas.values():
                ventana.terminar()


ESCENARIOS = {'juntas': juntas, 'empate': empate, 'ruido': ruido, 'ruido_junto': ruido_junto,
              'letra_junta': letra_junta, 'nuevo': nuevo, 'cable': cable_se_va}
PROPIOS = {'senales': senales, 'red': red}  # scenarios that make their own cables or none


def escenario(nombre, carpeta):
    if nombre in PROPIOS:
        PROPIOS[nombre](carpeta)
        return
    cable = Cable(carpeta)
    ventana = None
    try:
        ventana = Ventana(cable.a, nombre=nombre)
        ESCENARIOS[nombre](cable, ventana)
    finally:
        if ventana:
            ventana.terminar()
        if cable.socat.poll() is None:
            cable.cortar()


def main():
    nombres = sys.argv[1:] or [*ESCENARIOS, *PROPIOS]
    desconocidos = [n for n in nombres if n not in ESCENARIOS and n not in PROPIOS]
    if desconocidos:
        sys.exit(f'repeticion.py: unknown scenario {", ".join(desconocidos)}; '
                 f'known: {", ".join([*ESCENARIOS, *PROPIOS])}')
    os.makedirs(SALIDA, exist_ok=True)
    carpeta = tempfile.mkdtemp(prefix='repeticion-')
    pantalla = Pantalla(carpeta)
    fallidos = []
    try:
        for nombre in nombres:
            registro(f'--- {nombre}')
            comienzo = time.monotonic()
            try:
                escenario(nombre, carpeta)
            except Fallo as fallo:
                registro(f'FAILED: {fallo}')
                fallidos.append(nombre)
            registro(f'--- {nombre}: {time.monotonic() - comienzo:.1f} s')
    finally:
        pantalla.cerrar()
        shutil.rmtree(carpeta, ignore_errors=True)
    if fallidos:
        registro(f'failed: {", ".join(fallidos)}; screenshots and the program\'s output in {SALIDA}')
        sys.exit(1)
    registro(f'all passed; screenshots in {SALIDA}')


if __name__ == '__main__':
    main()
