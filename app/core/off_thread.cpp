/*
 * One function-local pool, built on first call and shared afterwards.
 */
#include "core/off_thread.h"

namespace vx {

QThreadPool *offThreadPool()
{
    static QThreadPool pool;
    return &pool;
}

} // namespace vx
