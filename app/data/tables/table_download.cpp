#include "data/tables/table_download.h"

#include "core/errors.h"
#include "core/json_variant.h"
#include "data/json_list.h"
#include "session/http_client.h"

namespace vx::data {

QString downloadStepText(DownloadStep step)
{
    switch (step) {
    case DownloadStep::Fetching:
        return QStringLiteral("Đang tải dữ liệu...");
    case DownloadStep::Saving:
        return QStringLiteral("Đang lưu dữ liệu...");
    }
    return {};
}

QString downloadFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vx::NetworkError &) {
        return QStringLiteral("Không kết nối được máy chủ. Vui lòng kiểm tra mạng và thử lại.");
    } catch (const vx::HttpError &e) {
        return QStringLiteral("Máy chủ báo lỗi %1 khi tải dữ liệu.").arg(e.status());
    } catch (const vx::FormatError &) {
        return QStringLiteral("Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên.");
    } catch (const vx::DbError &) {
        return QStringLiteral("Không lưu được dữ liệu vào máy. Dữ liệu cũ được giữ nguyên.");
    } catch (...) {
        return QStringLiteral("Tải dữ liệu thất bại: ") + vx::describeError(error);
    }
}

namespace {

bool carriesKeys(const QVariantMap &object, const QStringList &keys)
{
    if (keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        const auto found = object.constFind(key);
        if (found == object.constEnd() || found->isNull())
            return false;
    }
    return true;
}

QString replyPreview(const QByteArray &body)
{
    return QString::fromUtf8(body.left(80)).simplified();
}

} // namespace

QByteArray listReply(const QByteArray &body, const ReplyForms &forms)
{
    if (json::opensList(body))
        return body;
    const QString wrongShape = QStringLiteral("Dữ liệu tải về không phải danh sách bản ghi.");
    QVariant value;
    try {
        value = vx::json::decode(body);
    } catch (const vx::Error &e) {
        throw vx::FormatError(wrongShape, QStringLiteral("reply is not JSON: ") + e.detail());
    }
    if (value.isNull() && forms.nullIsNone)
        return QByteArrayLiteral("[]");
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap object = value.toMap();
        if (carriesKeys(object, forms.objectKeys)
            && (!forms.objectAccepted || forms.objectAccepted(object))) {
            // The object's own text, so its numbers keep their form.
            const qsizetype start = body.indexOf('{');
            return QByteArray("[") + body.mid(start) + QByteArray("]");
        }
        throw vx::FormatError(wrongShape,
            QStringLiteral("reply is an object without the record's keys (%1): %2")
                .arg(forms.objectKeys.join(QStringLiteral(", ")), replyPreview(body)));
    }
    throw vx::FormatError(wrongShape, QStringLiteral("reply is not a list: ") + replyPreview(body));
}

void requireUsableElement(qsizetype elements, qsizetype usable)
{
    if (elements > 0 && usable == 0)
        throw vx::FormatError(
            QStringLiteral("Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên."),
            QStringLiteral("none of the %1 elements of the reply is a usable record")
                .arg(elements));
}

QCoro::Task<QByteArray> fetchListBody(QUrl url, vx::http::Headers headers)
{
    vx::http::Response response = co_await AuthenticatedHttpClient::get(std::move(url), headers);
    if (!response.isSuccess())
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Tải danh sách thất bại (HTTP %1)").arg(response.status));
    co_return std::move(response.body);
}

} // namespace vx::data
