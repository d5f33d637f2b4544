#include "ui/table_fit.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace vx::ui {

namespace table_fit_detail {

// The advance of each character in one font, asked once: summed over a text
// they rank texts by width at a fraction of laying each one out.
class TextAdvances {
public:
    explicit TextAdvances(const QFont &font)
        : m_metrics(font)
        , m_low(0x2000, -1.0)
        , m_pair(m_metrics.height())
    {
    }
    qreal estimate(QStringView text)
    {
        qreal w = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (c.isHighSurrogate()) {
                w += m_pair; // an emoji or a rare sign: about a square
                continue;
            }
            if (c.isLowSurrogate())
                continue;
            if (u < m_low.size()) {
                qreal &a = m_low[u];
                if (a < 0)
                    a = single(c);
                w += a;
                continue;
            }
            auto it = m_high.find(u);
            if (it == m_high.end())
                it = m_high.insert(u, single(c));
            w += *it;
        }
        return w;
    }

private:
    qreal single(QChar c) const
    {
        // Combining marks sit on the letter before them.
        return c.isMark() ? 0.0 : m_metrics.horizontalAdvance(c);
    }
    QFontMetricsF m_metrics;
    std::vector<qreal> m_low; // Latin, Vietnamese and the common signs
    QHash<char16_t, qreal> m_high;
    qreal m_pair;
};

bool textBreaksLine(QStringView text)
{
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace table_fit_detail

void fitTableToTexts(QTableView *table, bool fitRows, const QHash<int, int> &widest)
{
    // Candidates per column measured exactly: the estimate leaves out
    // kerning and shaping, a few pixels at most, so the widest text is
    // among the few that come out widest.
    constexpr int Candidates = 6;
    constexpr int SampleRows = 8;
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    table->ensurePolished();
    QHeaderView *header = table->horizontalHeader();
    header->ensurePolished();
    const QModelIndex root = table->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    std::vector<char> breaks(size_t(std::max(rows, 0)), 0);
    std::vector<int> sample;
    for (int r = 0; r < std::min(rows, SampleRows); ++r)
        sample.push_back(r);
    for (int r = std::max(SampleRows, rows - SampleRows); r < rows; ++r)
        sample.push_back(r);

    for (int c = 0; c < columns; ++c) {
        if (table->isColumnHidden(c))
            continue;
        QFont font = table->font();
        if (rows > 0) {
            const QVariant own = model->index(0, c, root).data(Qt::FontRole);
            if (own.isValid())
                font = own.value<QFont>().resolve(font);
        }
        table_fit_detail::TextAdvances advances(font);
        const auto cap = widest.constFind(c);
        const bool capped = cap != widest.constEnd();
        std::vector<qreal> estimates(capped ? size_t(rows) : 0);
        std::vector<std::pair<qreal, int>> candidates; // a min-heap of the widest estimates
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c, root).data(Qt::DisplayRole).toString();
            if (table_fit_detail::textBreaksLine(text))
                breaks[size_t(r)] = 1;
            const std::pair<qreal, int> entry { advances.estimate(text), r };
            if (capped)
                estimates[size_t(r)] = entry.first;
            if (candidates.size() < size_t(Candidates)) {
                candidates.push_back(entry);
                std::push_heap(candidates.begin(), candidates.end(), std::greater<>());
            } else if (entry.first > candidates.front().first) {
                std::pop_heap(candidates.begin(), candidates.end(), std::greater<>());
                candidates.back() = entry;
                std::push_heap(candidates.begin(), candidates.end(), std::greater<>());
            }
        }
        int content = 0;
        qreal margins = 0; // a cell's width beyond its text's
        for (const auto &[estimate, r] : candidates) {
            const int w = table->sizeHintForIndex(model->index(r, c, root)).width();
            if (w > content) {
                content = w;
                margins = w - estimate;
            }
            sample.push_back(r);
        }
        if (table->showGrid())
            content += 1;
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(c);
        int width = std::max(content, title);
        if (capped && width > *cap) {
            width = *cap;
            // Measured one by one unless narrower than the estimate's error
            // (kerning, shaping: a few pixels, growing with the length) can
            // hide: such a text may wrap.
            if (table->wordWrap())
                for (int r = 0; r < rows; ++r)
                    if (estimates[size_t(r)] * 1.05 + margins + 8 > width)
                        breaks[size_t(r)] = 1;
        }
        header->resizeSection(c, width);
    }
    if (rows == 0 || !fitRows)
        return;

    // One line to a row: every row as tall as the tallest of the sample. As
    // in resizeRowsToContents, a row is never lower than its header section
    // would ask, shown or not.
    std::sort(sample.begin(), sample.end());
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    const QAbstractItemView *view = table; // QTableView's own measure, public through its base
    QHeaderView *side = table->verticalHeader();
    const auto rowHeight = [&](int r) { return std::max(view->sizeHintForRow(r), side->sectionSizeHint(r)); };
    int height = 0;
    for (int r : sample)
        if (!breaks[size_t(r)])
            height = std::max(height, rowHeight(r));
    if (height > 0) {
        if (side->minimumSectionSize() > height)
            side->setMinimumSectionSize(height);
        side->setDefaultSectionSize(height);
    }
    for (int r = 0; r < rows; ++r)
        if (breaks[size_t(r)] || height == 0)
            side->resizeSection(r, rowHeight(r));
}

} // namespace vx::ui
