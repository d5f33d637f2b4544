#include "projects/orders/uniform_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <climits>

#include "core/clock.h"
#include "core/navigator.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniform_store.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/plain_label.h"

void vx::uniforms::TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

QLabel *vx::uniforms::uniformLabel(
    const QString &text, QWidget *parent, int pixelSize, bool bold, std::optional<QColor> colour)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    if (colour)
        label->setStyleSheet(QStringLiteral("color:%1;").arg(colour->name()));
    return label;
}

void vx::uniforms::setButtonBusy(QPushButton *button, bool busy, const QString &text)
{
    auto *ring = button->findChild<vx::ui::BusyRing *>(QStringLiteral("saveBusyRing"));
    if (busy && !ring) {
        ring = new vx::ui::BusyRing(18, button);
        ring->setObjectName(QStringLiteral("saveBusyRing"));
        ring->setColor(Qt::white);
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ring, 0, Qt::AlignCenter);
    }
    if (ring)
        ring->setVisible(busy);
    button->setEnabled(!busy);
    button->setText(busy ? QString() : text);
}

void vx::uniforms::uniformNotice(
    const QWidget *from, const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

QCoro::Task<std::optional<QDate>> vx::uniforms::pickReceiveDate(
    QWidget *over, std::optional<QDate> chosen)
{
    const QDate today = vx::Clock::current().now().date();
    const DateWindow window = receiveDateWindow(today);
    // A stored date outside the window opens the picker at its nearest end.
    const QDate initial = std::clamp(chosen.value_or(today), window.first, window.last);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(over, window.first, window.last, initial);
    co_return picked;
}

QPushButton *vx::uniforms::receiveDateField(QWidget *parent)
{
    auto *field = new QPushButton(parent);
    field->setObjectName(QStringLiteral("receiveField"));
    field->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    field->setLayoutDirection(Qt::RightToLeft);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;padding:6px 10px;border:1px solid #9E9E9E;"
                       "border-radius:4px;background:white;font-size:14px;}"));
    showReceiveDate(field, std::nullopt);
    return field;
}

void vx::uniforms::showReceiveDate(QPushButton *field, std::optional<QDate> day)
{
    field->setText(day ? day->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
}

QComboBox *vx::uniforms::kindDropdown(QWidget *parent, const QString &current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("kindBox"));
    box->setMinimumHeight(36);
    box->setPlaceholderText(QStringLiteral("Phân loại"));
    box->addItems(orderKinds());
    box->setCurrentIndex(int(orderKinds().indexOf(current)));
    return box;
}

namespace vx::uniforms {

namespace {

constexpr int CellGap = 6, RowPad = 6, DividerZone = 17, GarmentCount = 4;
const QColor Muted(0x75, 0x75, 0x75);
const QColor Divider(0xE0, 0xE0, 0xE0);

struct Text {
    QString text;
    int pixelSize;
    bool bold;
    bool muted;
};

QFont fontOf(const Text &t)
{
    QFont f = QApplication::font();
    f.setPixelSize(t.pixelSize);
    f.setBold(t.bold);
    return f;
}

// The cells of a line, each one or two texts stacked.
QList<QList<Text>> cellsOf(const ChiTietDPModel &l)
{
    const auto set = [](const std::optional<QString> &t) { return t && !t->isEmpty(); };
    QList<QList<Text>> cells;
    cells.append({ Text { l.ten.value_or(QString()), 14, true, false },
        Text { l.maCN.value_or(QString()), 12, false, true } });
    const std::pair<const std::optional<QString> *, const std::optional<QString> *> garments[GarmentCount]
        = { { &l.loaiAo, &l.sizeAo }, { &l.loaiQuan, &l.sizeQuan }, { &l.loaiGiay, &l.sizeGiay },
              { &l.loaiKhac, &l.sizeKhac } };
    for (const auto &[kind, size] : garments) {
        if (set(*kind))
            cells.append({ Text { **kind, 13, false, false },
                Text { QStringLiteral("Size: ") + size->value_or(QString()), 12, false, true } });
        else
            cells.append({ Text { QStringLiteral("-"), 13, false, false } });
    }
    return cells;
}

int textHeight(const Text &t, int width)
{
    const QFontMetrics fm(fontOf(t));
    if (t.text.isEmpty() || fm.horizontalAdvance(t.text) <= width)
        return fm.height();
    return fm.boundingRect(QRect(0, 0, std::max(1, width), INT_MAX), Qt::TextWordWrap, t.text).height();
}

// The x and width of each cell across `width`, the bin's space excluded.
QList<std::pair<int, int>> columns(int width, bool withBins)
{
    const int cells = width - (withBins ? BinWidth + CellGap : 0);
    const int shares = EmployeeShare + GarmentCount * GarmentShare;
    const int room = std::max(0, cells - CellGap * GarmentCount);
    QList<std::pair<int, int>> out;
    int x = 0;
    for (int i = 0; i <= GarmentCount; ++i) {
        const int share = i == 0 ? EmployeeShare : GarmentShare;
        const int w = i == GarmentCount ? std::max(0, cells - x) : room * share / shares;
        out.append({ x, w });
        x += w + CellGap;
    }
    return out;
}

int contentHeight(const ChiTietDPModel &line, int width, bool withBins)
{
    const auto cols = columns(width, withBins);
    const auto cells = cellsOf(line);
    int h = 0;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        int ch = 0;
        for (const Text &t : cells[c])
            ch += textHeight(t, cols[c].second);
        h = std::max(h, ch);
    }
    return h;
}

class LinesDelegate final : public QStyledItemDelegate {
public:
    explicit LinesDelegate(UniformLinesView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const UniformLinesModel *>(index.model());
        const int width = std::max(1, m_view->viewport()->width());
        int h = model->cachedHeight(index.row(), width);
        if (h < 0) {
            h = contentHeight(model->lines().at(index.row()), width, m_view->hasBins()) + 2 * RowPad
                + (index.row() > 0 ? DividerZone : 0);
            model->storeHeight(index.row(), width, h);
        }
        return { width, h };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const UniformLinesModel *>(index.model());
        const ChiTietDPModel &line = model->lines().at(index.row());
        p->save();
        QRect box = option.rect;
        if (index.row() > 0) {
            const int y = box.top() + DividerZone / 2;
            p->setPen(Divider);
            p->drawLine(box.left(), y, box.right(), y);
            box.setTop(box.top() + DividerZone);
        }
        box.adjust(0, RowPad, 0, -RowPad);
        const QColor ink = option.palette.color(QPalette::WindowText);
        const auto cols = columns(option.rect.width(), m_view->hasBins());
        const auto cells = cellsOf(line);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            int y = box.top();
            const int x = box.left() + cols[c].first, w = cols[c].second;
            for (const Text &t : cells[c]) {
                const int h = textHeight(t, w);
                p->setFont(fontOf(t));
                p->setPen(t.muted ? Muted : ink);
                p->drawText(QRect(x, y, w, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, t.text);
                y += h;
            }
        }
        if (m_view->hasBins()) {
            // A button's icon size, centred in the bin's column.
            const int side = m_view->style()->pixelMetric(QStyle::PM_ButtonIconSize);
            const QRect bin = m_view->binRect(index.row());
            const QRect icon(bin.center().x() - side / 2, box.top() + (box.height() - side) / 2, side, side);
            m_view->style()->standardIcon(QStyle::SP_TrashIcon).paint(
                p, icon, Qt::AlignCenter, m_view->binsEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
        p->restore();
    }

private:
    UniformLinesView *m_view;
};

} // namespace

void UniformLinesModel::setLines(QList<ChiTietDPModel> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_heights.assign(size_t(m_lines.size()), -1);
    endResetModel();
}

int UniformLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant UniformLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const ChiTietDPModel &l = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return l.ten.value_or(QString());
    case Qt::AccessibleTextRole:
        return UniformLinesView::cellTexts(l).join(QLatin1Char('\n'));
    case Qt::UserRole:
        return l.uid;
    default:
        return {};
    }
}

int UniformLinesModel::cachedHeight(int row, int width) const
{
    if (width != m_measuredWidth) {
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_measuredWidth = width;
    }
    return row < int(m_heights.size()) ? m_heights[size_t(row)] : -1;
}

void UniformLinesModel::storeHeight(int row, int width, int height) const
{
    if (width == m_measuredWidth && row < int(m_heights.size()))
        m_heights[size_t(row)] = height;
}

UniformLinesView::UniformLinesView(bool withBins, QWidget *parent)
    : QListView(parent)
    , m_model(new UniformLinesModel(this))
    , m_withBins(withBins)
{
    setObjectName(QStringLiteral("lineList"));
    setModel(m_model);
    setItemDelegate(new LinesDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

void UniformLinesView::setLines(QList<ChiTietDPModel> lines)
{
    m_taps.clear();
    m_model->setLines(std::move(lines));
}

void UniformLinesView::setBinsEnabled(bool on)
{
    m_binsEnabled = on;
    viewport()->update();
}

QRect UniformLinesView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

QRect UniformLinesView::binRect(int row) const
{
    if (!m_withBins)
        return {};
    QRect r = rowRect(row);
    if (row > 0)
        r.setTop(r.top() + DividerZone);
    return QRect(r.right() + 1 - BinWidth, r.top(), BinWidth, r.height());
}

QStringList UniformLinesView::cellTexts(const ChiTietDPModel &line)
{
    QStringList out;
    for (const QList<Text> &cell : cellsOf(line))
        for (const Text &t : cell)
            out << t.text;
    return out;
}

int UniformLinesView::areaAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    *row = index.isValid() ? index.row() : -1;
    return index.isValid() && binRect(index.row()).contains(at) ? 1 : 0;
}

void UniformLinesView::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    m_taps.press(event->button() == Qt::LeftButton ? row : -1, area);
    QListView::mousePressEvent(event);
}

void UniformLinesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    m_taps.doublePress(event->button() == Qt::LeftButton ? row : -1, area);
    event->accept();
}

void UniformLinesView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    if (event->button() != Qt::LeftButton || !m_taps.release(row, area))
        return;
    if (area == 1) {
        if (m_binsEnabled)
            Q_EMIT binTapped(row);
        return;
    }
    Q_EMIT lineTapped(row);
}

void UniformLinesView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void UniformLinesView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT lineTapped(current.row());
        return;
    }
    if (current.isValid() && m_withBins && event->key() == Qt::Key_Delete) {
        if (m_binsEnabled)
            Q_EMIT binTapped(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void UniformLinesView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Wrapped cells change height with the width.
    scheduleDelayedItemsLayout();
}

bool UniformLinesView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && binRect(index.row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Xóa"), viewport(), binRect(index.row()));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vx::uniforms
