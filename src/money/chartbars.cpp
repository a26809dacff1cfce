/*
 * Turns lists of chart values into rectangles and hands them to the Qt Quick scene graph. Each
 * setter stores its value and, if that counts as a change, calls touch(), which signals QML and
 * schedules a repaint. updatePaintNode() then gathers the grid lines and one rectangle per visible
 * bar, taking each bar's place from barRect(), which works only from the stored properties and can
 * be called at other times too.
 */
#include "money/chartbars.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orbitra {

namespace {

QList<double> valuesOf(const QVariant &entry)
{
    // A value that is not a number becomes 0 and keeps its place, so the later values stay in
    // their categories.
    const QVariantList list = entry.typeId() == QMetaType::QVariantMap
                                  ? entry.toMap().value(QStringLiteral("values")).toList()
                                  : entry.toList();
    QList<double> values;
    values.reserve(list.size());
    for (const QVariant &value : list)
        values.append(value.toDouble());
    return values;
}

}  // namespace

ChartBars::ChartBars(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void ChartBars::touch()
{
    emit changed();
    update();
}

void ChartBars::setSeries(const QVariantList &series)
{
    QList<QList<double>> values;
    values.reserve(series.size());
    for (const QVariant &entry : series)
        values.append(valuesOf(entry));
    // Kept even when the numbers are equal, so that series() returns what was last set; only
    // changed numbers cause a signal and a repaint.
    m_seriesValue = series;
    if (values == m_series)
        return;
    m_series = std::move(values);
    touch();
}

QVariantList ChartBars::colors() const
{
    QVariantList list;
    for (const QColor &color : m_colors)
        list.append(color);
    return list;
}

void ChartBars::setColors(const QVariantList &colors)
{
    QList<QColor> list;
    for (const QVariant &color : colors)
        list.append(color.value<QColor>());
    if (list == m_colors)
        return;
    m_colors = std::move(list);
    touch();
}

void ChartBars::setStacked(bool stacked)
{
    // exchange() stores the new value and returns the old one, so this compares old with new.
    if (std::exchange(m_stacked, stacked) != stacked)
        touch();
}

void ChartBars::setBarWidth(qreal width)
{
    if (!qFuzzyCompare(std::exchange(m_barWidth, width), width))
        touch();
}

void ChartBars::setPlotArea(const QRectF &area)
{
    if (std::exchange(m_plotArea, area) != area)
        touch();
}

void ChartBars::setMinimum(qreal minimum)
{
    if (std::exchange(m_minimum, minimum) != minimum)
        touch();
}

void ChartBars::setMaximum(qreal maximum)
{
    if (std::exchange(m_maximum, maximum) != maximum)
        touch();
}

void ChartBars::setTicks(int ticks)
{
    if (std::exchange(m_ticks, ticks) != ticks)
        touch();
}

void ChartBars::setGridColor(const QColor &color)
{
    if (std::exchange(m_gridColor, color) != color)
        touch();
}

QRectF ChartBars::barRect(int series, int category) const
{
    // Written as !(a > b) so that a NaN bound is refused too; an empty range would divide by zero
    // below.
    if (series < 0 || series >= m_series.size() || category < 0 || category >= m_series[series].size()
        || !(m_maximum > m_minimum) || m_plotArea.isEmpty())
        return {};
    // The longest series sets the number of slots; a shorter one leaves its last slots empty.
    qsizetype categories = 0;
    for (const QList<double> &values : m_series)
        categories = std::max(categories, values.size());
    const double value = m_series[series][category];
    // Stacked bars start where the bars before them in the category end, on their side of zero.
    double from = 0;
    if (m_stacked)
        for (int before = 0; before < series; ++before) {
            // value() gives 0 past the end of a shorter series. Stacking 3, -2, 4 puts the third
            // bar from 3 to 7 and the second from 0 to -2.
            const double other = m_series[before].value(category);
            if ((other < 0) == (value < 0))
                from += other;
        }
    const double step = m_plotArea.width() / double(categories);
    const double share = m_stacked ? m_barWidth : m_barWidth / double(m_series.size());
    // With a 400 wide area starting at 0, 4 categories, barWidth 0.5 and two series side by side,
    // category 1 has bars from 125 to 150 and from 150 to 175.
    const double left = m_plotArea.left() + step * (category + 0.5 - m_barWidth / 2 + (m_stacked ? 0 : series * share));
    const auto yOf = [&](double v) {
        return m_plotArea.top() + m_plotArea.height() * (m_maximum - v) / (m_maximum - m_minimum);
    };
    const double top = yOf(std::max(from, from + value));
    const double bottom = yOf(std::min(from, from + value));
    return QRectF(QPointF(left, top), QPointF(left + step * share, bottom)).intersected(m_plotArea);
}

QSGNode *ChartBars::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Grid lines go in first because later sibling nodes are drawn over earlier ones.
    std::vector<std::pair<QRectF, QColor>> rects;
    // Grid lines one pixel high on whole pixels, as sharp as the axis labels beside them.
    const int lines = m_ticks >= 2 && m_gridColor.alpha() > 0 && !m_plotArea.isEmpty() ? m_ticks : 0;
    for (int line = 0; line < lines; ++line) {
        // With top 10, height 100 and 5 ticks the lines fall at 10, 35, 60, 85 and 110; the last
        // is moved up to 109 to stay inside the area.
        const double y = std::floor(m_plotArea.top() + m_plotArea.height() * line / (lines - 1));
        rects.emplace_back(QRectF(m_plotArea.left(), std::min(y, std::floor(m_plotArea.bottom()) - 1), m_plotArea.width(), 1),
                           m_gridColor);
    }
    // Edges on whole pixels: every bar of a series the same width, none blurred.
    for (int series = 0; series < m_series.size(); ++series) {
        const QColor color = m_colors.isEmpty() ? QColor(Qt::gray) : m_colors[series % m_colors.size()];
        for (int category = 0; category < m_series[series].size(); ++category) {
            const QRectF rect = barRect(series, category);
            const QRectF snapped(QPointF(std::round(rect.left()), std::round(rect.top())),
                                 QPointF(std::round(rect.right()), std::round(rect.bottom())));
            // A bar whose top and bottom round to the same pixel gets no node.
            if (!snapped.isEmpty())
                rects.emplace_back(snapped, color);
        }
    }
    // Rectangle nodes, which every scene graph backend draws (the software one too), kept from
    // frame to frame and only as many as there are rectangles.
    QSGNode *root = old ? old : new QSGNode;
    while (root->childCount() > int(rects.size())) {
        // removeChildNode() only detaches the node, so it must be deleted here.
        QSGNode *last = root->lastChild();
        root->removeChildNode(last);
        delete last;
    }
    QSGNode *child = root->firstChild();
    for (const auto &[rect, color] : rects) {
        if (!child) {
            child = window()->createRectangleNode();
            root->appendChildNode(child);
        }
        // Nodes are matched by position, not by bar, so both rectangle and colour are set every
        // time. The cast holds because only rectangle nodes are ever appended to the root.
        auto *node = static_cast<QSGRectangleNode *>(child);
        node->setRect(rect);
        node->setColor(color);
        child = child->nextSibling();
    }
    return root;
}

}  // namespace orbitra
