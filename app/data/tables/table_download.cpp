#include "data/tables/table_download.h"

#include <QJsonDocument>

#include "core/errors.h"
#include "http_client.h"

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

QCoro::Task<QVariantList> fetchJsonList(QUrl url)
{
    const vx::http::Response response = co_await AuthenticatedHttpClient::get(std::move(url));
    if (!response.isSuccess())
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Tải danh sách thất bại (HTTP %1)").arg(response.status));
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray())
        throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải danh sách JSON"));
    co_return doc.array().toVariantList();
}

} // namespace vx::data
