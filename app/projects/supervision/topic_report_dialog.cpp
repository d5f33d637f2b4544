/*
 * Offers a fixed list of topics and a field for a free subject, and opens the report form for
 * whichever is chosen. Clicking a card leads to openTopic and the button to createFreeReport; both
 * end in showTaskReportSheet, which makes up a checklist task to stand for the subject. The
 * project and user given to the constructor are passed on to every form opened. Opening needs a
 * navigator reachable from this dialog, and the methods return null when no form was shown.
 */
#include "projects/supervision/topic_report_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

#include "core/navigator.h"
#include "core/uuid.h"
#include "data/checklist.h"
#include "projects/supervision/task_report_sheet.h"
#include "ui/plain_label.h"

namespace {

// One topic's card; a click anywhere on it opens the topic.
class TopicReportCard final : public QFrame {
public:
    TopicReportCard(const QString &name, QWidget *parent)
        : QFrame(parent)
    {
        // The style below selects by this name. QLabel is a QFrame too, so a plain QFrame selector
        // would also draw the border around the labels inside.
        setObjectName(QStringLiteral("topicCard"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QFrame#topicCard { background: white;"
                                     " border: 1px solid #E0E0E0; border-radius: 6px; }"));
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 10, 12, 10);
        auto *label = vx::ui::plainLabel(name, this);
        label->setObjectName(QStringLiteral("topicName"));
        auto *arrow = vx::ui::plainLabel(QStringLiteral("›"), this);
        arrow->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
        l->addWidget(label, 1);
        l->addWidget(arrow);
    }
    std::function<void()> onClick;

protected:
    // Acts on release, and only inside the card, so a press can be cancelled by dragging off
    // before letting go. Without a handler the click does nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
};

} // namespace

// The names are more than captions: templateFor and isEquipmentTopic compare with the exact texts
// "Máy móc" and "Xe/Giỏ đồ", so a renamed topic must be changed there as well. The id becomes the
// task id of the report.
const QList<TopicReportDialog::Topic> &TopicReportDialog::topics()
{
    static const QList<Topic> list {
        { QStringLiteral("Vật tư"), QStringLiteral("VatTu") },
        { QStringLiteral("Máy móc"), QStringLiteral("MayMoc") },
        { QStringLiteral("Xe/Giỏ đồ"), QStringLiteral("XeGioDo") },
        { QStringLiteral("Ý kiến khách hàng"), QStringLiteral("YKienKH") },
        { QStringLiteral("Phát sinh"), QStringLiteral("PhatSinh") },
        { QStringLiteral("Nhân sự"), QStringLiteral("NhanSu") },
        { QStringLiteral("Khác"), QStringLiteral("Khac") },
    };
    return list;
}

// An absent name equals neither text, so a free subject starts with empty details, as do the other
// topics.
QString TopicReportDialog::templateFor(const std::optional<QString> &name)
{
    if (name == QStringLiteral("Máy móc"))
        return QStringLiteral("* Số CN sử dụng: \n* Diện tích sử dụng (m2): \n* Đã vệ sinh: \n"
                              "* Thời gian sử dụng (phút): \n* Mô tả tình trạng: ");
    if (name == QStringLiteral("Xe/Giỏ đồ"))
        return QStringLiteral("* VT sử dụng:");
    return {};
}

TopicReportDialog::TopicReportDialog(QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("topicReportDialog"));
    setMinimumSize(440, 560);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    auto *title = vx::ui::plainLabel(QStringLiteral("Báo cáo theo chủ đề"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("newReportCard"));
    card->setStyleSheet(QStringLiteral("QFrame#newReportCard { background: #F5F5F5;"
                                       " border-radius: 8px; }"));
    auto *cl = new QVBoxLayout(card);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Tạo báo cáo mới"), card);
    heading->setStyleSheet(QStringLiteral("color: #4CAF50; font-weight: bold; font-size: 16px;"));
    cl->addWidget(heading);
    m_content = new QLineEdit(card);
    m_content->setObjectName(QStringLiteral("contentField"));
    m_content->setPlaceholderText(QStringLiteral("Nội dung công việc"));
    m_content->setMinimumHeight(36);
    cl->addWidget(m_content);
    auto *create = new QPushButton(QStringLiteral("Tạo báo cáo"), card);
    create->setObjectName(QStringLiteral("createButton"));
    create->setMinimumHeight(40);
    create->setStyleSheet(QStringLiteral("QPushButton { background: #4CAF50; color: white;"
                                         " border: none; border-radius: 6px; }"));
    connect(create, &QPushButton::clicked, this, [this] { createFreeReport(); });
    cl->addWidget(create);
    l->addWidget(card);

    auto *listHeading = vx::ui::plainLabel(QStringLiteral("Danh sách chủ đề:"), this);
    listHeading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    l->addWidget(listHeading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *inner = new QWidget;
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(6);
    for (int i = 0; i < topics().size(); ++i) {
        auto *topic = new TopicReportCard(topics().at(i).name, inner);
        // The index is captured by value, because the loop variable is gone by the time a card is
        // clicked.
        topic->onClick = [this, i] { openTopic(i); };
        il->addWidget(topic);
    }
    // Takes up the spare height, so the cards stay together at the top.
    il->addStretch();
    scroll->setWidget(inner);
    l->addWidget(scroll, 1);
}

void TopicReportDialog::setContent(const QString &text)
{
    m_content->setText(text);
}

// The topic's name serves as both subject and category: index 1 opens a task "Máy móc" with id
// "MayMoc" in category "Máy móc". An index outside the list gives null.
TaskReportSheet *TopicReportDialog::openTopic(int index)
{
    if (index < 0 || index >= topics().size())
        return nullptr;
    const Topic &t = topics().at(index);
    return showTaskReportSheet(t.name, t.id, t.name);
}

// Shares its category with the last topic but not its id: passing no id makes showTaskReportSheet
// draw a new one, while that topic always uses "Khac".
TaskReportSheet *TopicReportDialog::createFreeReport()
{
    if (m_content->text().isEmpty()) {
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Vui lòng nhập nội dung"));
        return nullptr;
    }
    return showTaskReportSheet(std::nullopt, std::nullopt, QStringLiteral("Khác"));
}

TaskReportSheet *TopicReportDialog::showTaskReportSheet(
    std::optional<QString> name, std::optional<QString> id, QString category)
{
    // Looked up before the form is built, so no parentless form is left over when there is nowhere
    // to show it.
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    ChecklistModel task;
    // Reports on one topic share its id, while each free report gets its own.
    task.taskId = id ? *id : vx::newUuid();
    // The made-up task spans the whole day, as it has no scheduled time.
    task.start = QStringLiteral("00:00");
    task.end = QStringLiteral("23:59");
    // An absent name takes the text of the content field. Emptiness is checked in
    // createFreeReport, not here.
    task.task = name.value_or(m_content->text());
    auto *sheet = new TaskReportSheet(
        task, QStringLiteral("GS"), m_boPhan, m_nguoiDung, category, true, templateFor(name));
    nav->showDialog(sheet);
    return sheet;
}
