#include "data/tables/table_download.h"

#include "core/errors.h"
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

QCoro::Task<QByteArray> fetchListBody(QUrl url, vx::http::Headers headers)
{
    vx::http::Response response = co_await AuthenticatedHttpClient::get(std::move(url), headers);
    if (!response.isSuccess())
        throw vx::HttpError(response.status, response.body,
            QStringLiteral("Tải danh sách thất bại (HTTP %1)").arg(response.status));
    co_return std::move(response.body);
}

} // namespace vx::data
