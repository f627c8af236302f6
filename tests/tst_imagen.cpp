// SPDX-License-Identifier: GPL-3.0-or-later

// The board picture as drawn: where each snake's head and tail, each
// ladder's foot and top and each square's number land on the board. The
// picture is drawn through a paint device that writes down every shape with
// its place on the picture, its colours and, for text, the text.
//
// The snakes and ladders are written out here on their own, not taken from
// the code that draws them, so that a slip in either shows up.

#include "apoyo/lado.h"
#include "apoyo/pseudoterminal.h"
#include "ui/imagentablero.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTest>
#include <QTextItem>

#include <algorithm>
#include <climits>

namespace {

// One shape as drawn, in picture pixels.
struct Trazo
{
    QPainterPath forma;
    QColor relleno; // invalid when not filled
    QString texto;  // the text, for text
};

class MotorGrabador : public QPaintEngine
{
public:
    MotorGrabador()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    QList<Trazo> trazos;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &estado) override
    {
        if (estado.state() & DirtyBrush)
            brocha = estado.brush();
        if (estado.state() & DirtyTransform)
            transformada = estado.transform();
    }

    void drawPath(const QPainterPath &camino) override { anotar(camino, true); }

    void drawPolygon(const QPointF *puntos, int cuantos, PolygonDrawMode modo) override
    {
        QPainterPath camino;
        camino.addPolygon(QPolygonF(QList<QPointF>(puntos, puntos + cuantos)));
        if (modo != PolylineMode)
            camino.closeSubpath();
        anotar(camino, modo != PolylineMode);
    }

    void drawPolygon(const QPoint *puntos, int cuantos, PolygonDrawMode modo) override
    {
        QPolygonF poligono;
        for (int i = 0; i < cuantos; ++i)
            poligono << puntos[i];
        drawPolygon(poligono.constData(), cuantos, modo);
    }

    void drawLines(const QLineF *lineas, int cuantas) override
    {
        for (int i = 0; i < cuantas; ++i) {
            QPainterPath camino(lineas[i].p1());
            camino.lineTo(lineas[i].p2());
            anotar(camino, false);
        }
    }

    void drawRects(const QRectF *rectangulos, int cuantos) override
    {
        for (int i = 0; i < cuantos; ++i) {
            QPainterPath camino;
            camino.addRect(rectangulos[i]);
            anotar(camino, true);
        }
    }

    void drawEllipse(const QRectF &rectangulo) override
    {
        QPainterPath camino;
        camino.addEllipse(rectangulo);
        anotar(camino, true);
    }

    void drawTextItem(const QPointF &punto, const QTextItem &texto) override
    {
        QPainterPath letras;
        letras.addText(punto, texto.font(), texto.text());
        trazos.append({transformada.map(letras), QColor(), texto.text()});
    }

    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }

private:
    void anotar(const QPainterPath &camino, bool cerrado)
    {
        const bool relleno = cerrado && brocha.style() != Qt::NoBrush;
        trazos.append({transformada.map(camino), relleno ? brocha.color() : QColor(), QString()});
    }

    QBrush brocha;
    QTransform transformada;
};

class Grabador : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &motor; }
    const QList<Trazo> &trazos() const { return motor.trazos; }

protected:
    int metric(PaintDeviceMetric medida) const override
    {
        switch (medida) {
        case PdmWidth: return anchoImagen;
        case PdmHeight: return altoImagen;
        case PdmWidthMM: return anchoImagen * 254 / 960;
        case PdmHeightMM: return altoImagen * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable MotorGrabador motor;
};

// The part of a cell inside its grid lines.
QRectF dentroDeLaCelda(int casilla)
{
    return celdaCasilla(casilla).adjusted(0.5, 0.5, -0.5, -0.5);
}

QRectF fichaEn(int casilla)
{
    return QRectF(esquinaFicha(casilla), QSizeF(17, 25));
}

QString nombres(const QList<int> &casillasVistas)
{
    QStringList texto;
    for (int casilla : casillasVistas)
        texto << QString::number(casilla);
    return texto.isEmpty() ? QStringLiteral("none") : texto.join(QStringLiteral(", "));
}

} // namespace

class PruebaImagen : public QObject
{
    Q_OBJECT

    Grabador grabador;

    // The square of each snake's eye, a small white shape, once per eye; 0
    // for an eye that lies in no single cell.
    QList<int> casillasConOjos() const
    {
        QList<int> casillas;
        for (const Trazo &trazo : grabador.trazos()) {
            const QRectF ojo = trazo.forma.boundingRect();
            if (trazo.relleno != QColor(Qt::white) || ojo.width() > 6 || ojo.height() > 6)
                continue;
            int casilla = 0;
            for (int n = 1; n <= 100; ++n)
                if (dentroDeLaCelda(n).contains(ojo))
                    casilla = n;
            casillas << casilla;
        }
        return casillas;
    }

    // Shapes that reach from one cell into another: a point of their outline
    // in each. The bands of a snake and the rungs of a ladder lie across, the
    // body and the rails along.
    QList<Trazo> deCeldaACelda(int una, int otra) const
    {
        QList<Trazo> encontrados;
        for (const Trazo &trazo : grabador.trazos()) {
            if (!trazo.texto.isEmpty())
                continue;
            const QPolygonF contorno = trazo.forma.toFillPolygon();
            auto tocaCelda = [&](int casilla) {
                return std::any_of(contorno.begin(), contorno.end(),
                                   [&](const QPointF &punto) { return dentroDeLaCelda(casilla).contains(punto); });
            };
            if (tocaCelda(una) && tocaCelda(otra))
                encontrados << trazo;
        }
        return encontrados;
    }

private slots:
    void initTestCase()
    {
        QPainter pintor(&grabador);
        pintarTablero(pintor);
    }

    // Each snake: its head, the one with eyes, at the head square, and its
    // body from there to the tail square, where there are no eyes. Each
    // ladder: two rails from the foot square to the top square, and no eyes
    // at either end. A snake drawn the wrong way round, or a ladder to the
    // wrong square, fails here.
    void serpientesYEscaleras_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("hasta");
        const int tabla[][2]
            = {{11, 39}, {17, 67}, {18, 6},  {19, 45}, {21, 56},  {22, 2},  {26, 50}, {36, 20}, {43, 84},
               {52, 76}, {62, 14}, {70, 92}, {73, 8},  {74, 100}, {75, 30}, {78, 49}, {88, 40}, {96, 69}};
        for (const auto &fila : tabla)
            QTest::addRow("%s %d to %d", fila[1] > fila[0] ? "ladder" : "snake", fila[0], fila[1])
                << fila[0] << fila[1];
    }

    void serpientesYEscaleras()
    {
        QFETCH(int, desde);
        QFETCH(int, hasta);
        const QList<int> ojos = casillasConOjos();
        const QList<Trazo> tramos = deCeldaACelda(desde, hasta);
        if (hasta < desde) {
            QVERIFY2(ojos.count(desde) == 2,
                     qPrintable(QStringLiteral("no head at %1; eyes on squares %2").arg(desde).arg(nombres(ojos))));
            QVERIFY2(!ojos.contains(hasta), qPrintable(QStringLiteral("a head at the tail square %1").arg(hasta)));
            const bool cuerpo
                = std::any_of(tramos.begin(), tramos.end(), [](const Trazo &trazo) { return trazo.relleno.isValid(); });
            QVERIFY2(cuerpo, qPrintable(QStringLiteral("no body from %1 to %2").arg(desde).arg(hasta)));
        } else {
            QVERIFY2(tramos.size() >= 2,
                     qPrintable(QStringLiteral("%1 shapes from %2 to %3").arg(tramos.size()).arg(desde).arg(hasta)));
            QVERIFY(!ojos.contains(desde) && !ojos.contains(hasta));
        }
    }

    // Nine heads, two eyes each, each head in one cell.
    void soloNueveCabezas()
    {
        const QList<int> ojos = casillasConOjos();
        QCOMPARE(ojos.size(), 18);
        QVERIFY(!ojos.contains(0));
    }

    // Each number once, wholly inside its own cell, clear of a token standing
    // there, above the docked panel's edge at the window's first size, and
    // with nothing drawn over it afterwards.
    void numeros_data()
    {
        QTest::addColumn<int>("casilla");
        for (int n = 1; n <= 100; ++n)
            QTest::addRow("%d", n) << n;
    }

    void numeros()
    {
        QFETCH(int, casilla);
        static const int bordePanel = [] {
            Pseudoterminal pty;
            Lado lado(pty.dispositivo());
            return lado->StatusBar1->y() - lado->Image->y();
        }();
        const QList<Trazo> &trazos = grabador.trazos();
        int donde = -1;
        for (int i = 0; i < trazos.size(); ++i) {
            if (trazos[i].texto == QString::number(casilla)) {
                QVERIFY2(donde == -1, "drawn twice");
                donde = i;
            }
        }
        QVERIFY2(donde != -1, "not drawn");
        const QRectF tinta = trazos[donde].forma.boundingRect();
        QVERIFY2(dentroDeLaCelda(casilla).contains(tinta),
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                .arg(tinta.x())
                                .arg(tinta.y())
                                .arg(tinta.width())
                                .arg(tinta.height())));
        QVERIFY(!tinta.intersects(fichaEn(casilla)));
        QVERIFY(tinta.bottom() < bordePanel);
        for (int i = donde + 1; i < trazos.size(); ++i)
            QVERIFY2(!trazos[i].forma.boundingRect().intersects(tinta),
                     qPrintable(QStringLiteral("covered by a shape drawn after it: %1").arg(trazos[i].texto)));
    }
};

QTEST_MAIN(PruebaImagen)
#include "tst_imagen.moc"
