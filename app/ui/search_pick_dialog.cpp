/*
 * Lets the user pick one string from a filtered list, with a button that shows the current choice
 * and opens the dialog. Typing filters the list at once or after a rest, and a click on an entry
 * sends the text out before the dialog closes. The button passes that signal on without taking the
 * value over, so its text stays the same until the owner calls setValue.
 */
#include "ui/search_pick_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/navigator.h"
#include "ui/plain_label.h"

namespace vx::ui {

namespace {

QIcon searchPickMagnifier()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x75, 0x75, 0x75), 2));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    // The circle has its centre at (8, 8) and radius 5; the handle starts 3.5 right and 3.5 down
    // from there, about 4.95 away, so it meets the rim.
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    return QIcon(pixmap);
}

} // namespace

SearchPickDialog::SearchPickDialog(
    const QString &title, const QString &searchHint, const QStringList &items, QWidget *parent)
    : BarrierDialog(parent)
    , m_items(items)
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("searchPickDialog"));
    setWindowTitle(title);
    setFixedWidth(500);
    setMaximumHeight(600);
    const QColor primary = QApplication::palette().color(QPalette::Highlight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    auto *header = plainLabel(title, this);
    header->setObjectName(QStringLiteral("searchPickHeader"));
    header->setFixedHeight(50);
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; "
                                         "font-size: 18px;")
                              .arg(primary.name()));
    column->addWidget(header);
    m_search->setObjectName(QStringLiteral("searchPickSearch"));
    m_search->setPlaceholderText(searchHint);
    m_search->addAction(searchPickMagnifier(), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("padding: 8px; font-size: 14px;"));
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    m_list->setObjectName(QStringLiteral("searchPickList"));
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: none; font-size: 14px; }"
                                         " QListWidget::item { padding: 10px 12px; }"));
    column->addWidget(m_list, 1);
    resize(500, 600);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { applyFilter(); });
    // The delay is read on each change, so it may be set after construction. Starting a running
    // single-shot timer begins it anew: with an unscaled delay of 300 ms and keys at 0, 100 and
    // 200 ms, the list is filtered once, at 500 ms.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (m_searchDelay <= 0) {
            applyFilter();
            return;
        }
        m_searchTimer->start(
            vx::Delay::current().scaled(std::chrono::milliseconds(m_searchDelay)));
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Copied first, because a slot of picked may clear the list and destroy the item.
        const QString text = item->text();
        // A slot may even delete the dialog, so it is closed only if it still exists.
        QPointer<SearchPickDialog> self(this);
        Q_EMIT picked(text);
        if (self)
            accept();
    });
    // The search is still empty here, so this first run lists every entry.
    applyFilter();
}

// Read from the list itself, so while a search delay is pending it still gives the rows of the
// previous filter.
QStringList SearchPickDialog::shownItems() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

// Rebuilds the rows from the full list each time, keeping its order and duplicates; deleting typed
// letters therefore brings entries back.
void SearchPickDialog::applyFilter()
{
    const QString needle = m_search->text();
    m_list->clear();
    for (const QString &item : std::as_const(m_items))
        if (needle.isEmpty() || item.contains(needle, Qt::CaseInsensitive))
            m_list->addItem(item);
}

SearchPickBox::SearchPickBox(
    const QString &title, const QString &hint, const QString &searchHint, QWidget *parent)
    : QPushButton(parent)
    , m_title(title)
    , m_hint(hint)
    , m_searchHint(searchHint)
{
    setObjectName(QStringLiteral("searchPickBox"));
    setCursor(Qt::PointingHandCursor);
    setText(m_hint);
    connect(this, &QPushButton::clicked, this, [this] { openDialog(); });
}

// Emits nothing, so an owner may call it from its picked handler without causing a loop. An empty
// value brings the hint back.
void SearchPickBox::setValue(const QString &value)
{
    m_value = value;
    setText(value.isEmpty() ? m_hint : value);
}

SearchPickDialog *SearchPickBox::openDialog()
{
    // The dialog gets the items as they are now; a later setItems shows only in the next dialog.
    auto *dialog = new SearchPickDialog(m_title, m_searchHint, m_items, window());
    dialog->setSearchDelay(m_searchDelay);
    connect(dialog, &SearchPickDialog::picked, this, &SearchPickBox::picked);
    if (Navigator *nav = Navigator::of(this)) {
        nav->showDialog(dialog);
    } else {
        // Without a navigator to run it, the dialog deletes itself on closing. The returned
        // pointer is good only until then.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    return dialog;
}

} // namespace vx::ui
