/*
 * Queues file troubles in the order they happen, with a flag per kind that holds back repeats.
 */
#include "Flow/FileNotices.h"

#include "Flow/ScreenTexts.h"

namespace flow {

void FileNotices::Failed(FILE_TROUBLE kind) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= static_cast<int>(FILE_TROUBLE::COUNT) || told_[k]) return;
    told_[k] = true;
    queue_.push_back(kind);
}

// A notice already queued stays, so failure, success, failure queues the kind twice.
void FileNotices::Succeeded(FILE_TROUBLE kind) {
    const int k = static_cast<int>(kind);
    if (k >= 0 && k < static_cast<int>(FILE_TROUBLE::COUNT)) told_[k] = false;
}

FILE_TROUBLE FileNotices::Next() {
    if (queue_.empty()) return FILE_TROUBLE::COUNT;
    const FILE_TROUBLE kind = queue_.front();
    queue_.pop_front();
    return kind;
}

// Kind 2 gives the base plus 4 and plus 5.
void NoticeTexts(FILE_TROUBLE kind, int* first, int* second) {
    // two lines per trouble in the order of the kinds
    const int k = static_cast<int>(kind);
    *first = kTextFileNoticeFirst + 2 * k;
    *second = kTextFileNoticeFirst + 1 + 2 * k;
}

} // namespace flow
