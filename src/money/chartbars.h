#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// The bars of a Reports chart and the value axis's grid lines behind them, drawn by the scene
// graph beneath a ChartView whose own bars are transparent. Qt Charts paints its scene into a
// non-premultiplied image, where Qt 6.4's raster engine hands each tall fill to the thread pool
// and waits for it: a few dozen bars cost most of a frame. Here a bar is one rectangle node.
// The chart keeps its axes' labels and its lines, and its transparent bars still take the
// clicks, so these are laid out as Qt Charts lays out its own: category i spans i - 0.5 to
// i + 0.5 on the axis, the bars of a category take `barWidth` of it, side by side or stacked,
// each from zero to its value.
class ChartBars : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // One entry per series: a list of values (one per category), or a map with such `values`.
    Q_PROPERTY(QVariantList series READ series WRITE setSeries NOTIFY changed)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY changed)  // per series, cycled
    Q_PROPERTY(bool stacked READ stacked WRITE setStacked NOTIFY changed)
    Q_PROPERTY(qreal barWidth READ barWidth WRITE setBarWidth NOTIFY changed)  // as BarSeries.barWidth
    Q_PROPERTY(QRectF plotArea READ plotArea WRITE setPlotArea NOTIFY changed)  // in this item's coordinates
    Q_PROPERTY(qreal minimum READ minimum WRITE setMinimum NOTIFY changed)      // the value axis's range
    Q_PROPERTY(qreal maximum READ maximum WRITE setMaximum NOTIFY changed)
    Q_PROPERTY(int ticks READ ticks WRITE setTicks NOTIFY changed)  // one grid line per tick; none under 2
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY changed)

public:
    explicit ChartBars(QQuickItem *parent = nullptr);

    QVariantList series() const { return m_seriesValue; }
    void setSeries(const QVariantList &series);
    QVariantList colors() const;
    void setColors(const QVariantList &colors);
    bool stacked() const { return m_stacked; }
    void setStacked(bool stacked);
    qreal barWidth() const { return m_barWidth; }
    void setBarWidth(qreal width);
    QRectF plotArea() const { return m_plotArea; }
    void setPlotArea(const QRectF &area);
    qreal minimum() const { return m_minimum; }
    void setMinimum(qreal minimum);
    qreal maximum() const { return m_maximum; }
    void setMaximum(qreal maximum);
    int ticks() const { return m_ticks; }
    void setTicks(int ticks);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);

    // Where the bar of `series` in `category` is drawn, clipped to the plot area; empty for a
    // bar that does not exist or has no height.
    Q_INVOKABLE QRectF barRect(int series, int category) const;

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void touch();

    QVariantList m_seriesValue;
    QList<QList<double>> m_series;
    QList<QColor> m_colors;
    bool m_stacked = false;
    qreal m_barWidth = 0.5;
    QRectF m_plotArea;
    qreal m_minimum = 0;
    qreal m_maximum = 1;
    int m_ticks = 0;
    QColor m_gridColor;
};

}  // namespace orbitra
