/*
 * Turns settings, optional order fields and bundled images into the texts and layout blocks that
 * the printed forms are put together from. The text helpers give absent order fields a fixed
 * fallback, so a form still prints when data is missing. A form first calls FormAssets::load, then
 * hands its images to companyRow and qrBlock, while goodsTableFrame gives it a table to which it
 * adds its own rows. No setting or image is kept here between calls, so each form is built from
 * what is read at that moment.
 */
#include "hotel/forms/form_parts.h"

#include <QJsonObject>

#include "core/money_text.h"
#include "core/settings.h"

Q_LOGGING_CATEGORY(lcForms, "vx.hotel.forms")

namespace vx::hotel {

using namespace vx::forms;

// The braces fill the struct by position, so the keys must stay in the order in which the fields
// are declared: all seven are QStrings, and a swap would compile and print the wrong contact. A
// missing setting, or one that is not an object, becomes an empty object, and an entry that is not
// a string becomes an empty text.
FormCompanyInfo FormCompanyInfo::fromSettings()
{
    const QJsonObject o = Settings::current().value(QString::fromLatin1(form_setting::CompanyInfo)).toObject();
    auto t = [&](const char *key) { return o.value(QString::fromLatin1(key)).toString(); };
    return { t("name"), t("address"), t("phone"), t("fax"), t("website"), t("taxCode"), t("email") };
}

QMap<QString, QString> formTextMap(const char *key)
{
    QMap<QString, QString> out;
    const QJsonObject o = Settings::current().value(QString::fromLatin1(key)).toObject();
    // Entries that are not strings are left out rather than stored as empty texts, so a caller's
    // contains() is true only for a real text.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    return out;
}

QString formMoney(std::optional<qint64> amount)
{
    return amount ? groupedNumber(*amount) : QStringLiteral("0");
}

QString formDecimal(double value) { return decimalText(value); }

QString formVatRate(std::optional<qint64> rate)
{
    return rate ? QString::number(*rate) : QStringLiteral("10%");
}

bool hasText(const std::optional<QString> &value) { return value && !value->trimmed().isEmpty(); }

QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

// Trims both parts, so extra blanks around the separator do not reach the form. "KHAC" is matched
// exactly, including its case.
std::optional<GoodsIdParts> splitGoodsId(const std::optional<QString> &idHang)
{
    static const QString sep = QStringLiteral(" - ");
    if (!idHang || *idHang == QLatin1String("KHAC"))
        return std::nullopt;
    const QString &id = *idHang;
    const qsizetype i = id.indexOf(sep);
    if (i < 0)
        return std::nullopt;
    // Looks for a second separator, because the code itself may contain one. "AB - 12 - Pipe" has
    // i = 2 and j = 7, giving the code "AB - 12" and the name "Pipe"; "AB - Pipe" has no j and is
    // cut at i. Separators after the second stay in the name. The 3 added below is the length of
    // the separator.
    const qsizetype j = id.indexOf(sep, i + 1);
    if (j >= 0)
        return GoodsIdParts { id.left(j).trimmed(), id.mid(j + 3).trimmed() };
    return GoodsIdParts { id.left(i).trimmed(), id.mid(i + 3).trimmed() };
}

QString fileSafeNumber(const QString &number)
{
    QString out;
    out.reserve(number.size());
    for (QChar c : number)
        out.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? QChar(u'_') : c);
    // Runs after the loop, on text that no longer has separators: "../7" is ".._7" by now and
    // becomes "__7". A single dot is kept.
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    return out.isEmpty() ? QStringLiteral("unknown") : out;
}

FormAssets FormAssets::load(const std::optional<QString> &soPhieu)
{
    // Called only for its check: a missing face throws here, before any image is loaded.
    formFamily();
    FormAssets a;
    // The watermark is tried only once the header logo has loaded. Without that logo both images
    // stay null, and the forms test for this before they draw.
    if (a.logo.load(QStringLiteral(":/assets/hotellogo2.png"))) {
        if (!a.watermark.load(QStringLiteral(":/assets/hotellogo.png"))) {
            qCWarning(lcForms) << "Watermark logo not found, using regular logo: assets/hotellogo.png";
            a.watermark = a.logo;
        }
    } else {
        qCWarning(lcForms) << "Logo not found: assets/hotellogo2.png";
    }
    // An empty failure text together with a null image is logged as a number too long for a QR
    // code.
    QString qrFailure;
    a.qr = qrImage(soPhieu.value_or(QStringLiteral("unknown")), 200, &qrFailure);
    if (a.qr.isNull())
        qCWarning(lcForms).noquote()
            << "Error generating QR code:"
            << (qrFailure.isEmpty() ? QStringLiteral("the text does not fit a QR code")
                                    : qrFailure);
    return a;
}

namespace form_blocks {

BlockPtr companyRow(const FormCompanyInfo &company, const QImage &logo)
{
    // The blank has the logo's size, so the company's texts keep their place when the logo is
    // missing.
    const BlockPtr logoBlock = logo.isNull() ? space(70, 70) : image(logo, { 70, 70 });
    TextStyle body;
    body.size = 9;
    TextStyle name = body;
    name.size = 12;
    name.bold = true;
    const BlockPtr middle = column({ text(company.name, name),
        text(QStringLiteral("Địa chỉ: ") + company.address, body),
        text(QStringLiteral("ĐT: ") + company.phone + QStringLiteral(" – Fax: ") + company.fax, body),
        text(QStringLiteral("Website: ") + company.website, body) });
    const BlockPtr right = column({ text(QStringLiteral("MST: ") + company.taxCode, body),
                                    text(QStringLiteral("Email: ") + company.email, body) },
        Qt::AlignLeft);
    return row({ fixedItem(logoBlock, 70), fixedItem(space(10, 0), 10), flexItem(middle), naturalItem(right) },
        MainAxis::Start, Qt::AlignVCenter);
}

BlockPtr tableCell(const QString &value, Qt::Alignment align, bool bold, QColor color)
{
    TextStyle s;
    s.size = 9;
    s.bold = bold;
    s.color = color;
    return cell(value, s, 4, align);
}

std::shared_ptr<Table> goodsTableFrame(QList<TableColumn> columns, QList<BlockPtr> header)
{
    auto table = std::make_shared<Table>(std::move(columns), TableStyle { 0.5, QColor(0x9E, 0x9E, 0x9E), HeaderFill });
    table->addRow(std::move(header));
    // Counts the row added just above, so the header has to be the table's first row; callers add
    // goods rows only to the returned table.
    table->setHeaderRows(1);
    return table;
}

// Prints the three stored amounts and never adds up the lines, so a change to the lines shows here
// only once the order's own fields change. An absent amount prints as "0".
BlockPtr totals(const data::DonHangModel &order)
{
    TextStyle label;
    label.size = 10;
    label.bold = true;
    TextStyle amount;
    amount.size = 10;
    TextStyle strong = label;
    auto line = [&](const QString &title, std::optional<qint64> value, const TextStyle &valueStyle) {
        return row({ flexItem(text(title, label)), naturalItem(text(formMoney(value), valueStyle, Qt::AlignRight)) },
            MainAxis::SpaceBetween);
    };
    return column({ line(QStringLiteral("TỔNG"), order.tongTien, amount), gap(5),
        line(QStringLiteral("TỔNG VAT"), order.vat10, amount), gap(5),
        line(QStringLiteral("TỔNG CỘNG"), order.tongCong, strong) });
}

BlockPtr signatureBox(const QString &title, const std::optional<QString> &name)
{
    TextStyle head;
    head.size = 10;
    head.bold = true;
    TextStyle hint;
    hint.size = 8;
    hint.italic = true;
    TextStyle printed;
    printed.size = 9;
    QList<BlockPtr> parts { text(title, head, Qt::AlignHCenter), gap(2),
        text(QStringLiteral("(ký, ghi rõ họ tên)"), hint, Qt::AlignHCenter), gap(55) };
    // The gap for the signature is there with or without a name; only the last line is left out.
    if (name)
        parts.append(text(*name, printed, Qt::AlignHCenter));
    return column(parts, Qt::AlignHCenter);
}

// The caller picks `emptyWidth` by what should happen to the neighbouring boxes: 0 gives them the
// whole row, 100 keeps them where they stand beside a QR code.
RowItem qrBlock(const QImage &qr, const QString &number, qreal emptyWidth)
{
    if (qr.isNull())
        return fixedItem(space(emptyWidth, 0), emptyWidth);
    TextStyle small;
    small.size = 8;
    return fixedItem(column({ image(qr, { 80, 80 }), gap(5),
                         text(QStringLiteral("Mã đơn: ") + number, small, Qt::AlignHCenter) },
                         Qt::AlignHCenter),
        100);
}

} // namespace form_blocks

} // namespace vx::hotel
