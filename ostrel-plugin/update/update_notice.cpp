#include "ostrel-plugin/update/update_notice.hpp"

#include <mutex>

namespace ostrel {
namespace {

struct NoticeSlot {
    std::mutex lock;
    std::optional<UpdateNotice> notice;
};

// Never destroyed, so that no order of the exit's destructors can leave a
// late reader or writer with a destroyed lock.
NoticeSlot& slot() {
    static NoticeSlot* const kSlot = new NoticeSlot;
    return *kSlot;
}

}  // namespace

void publish_update(UpdateNotice notice) {
    NoticeSlot& s = slot();
    std::lock_guard lock(s.lock);
    s.notice = std::move(notice);
}

std::optional<UpdateNotice> available_update() {
    NoticeSlot& s = slot();
    std::lock_guard lock(s.lock);
    return s.notice;
}

}  // namespace ostrel
