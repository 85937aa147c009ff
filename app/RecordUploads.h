#pragma once
// Uploads the run record of each attempt whose score reached a board, right after the score post, so that
// the backend can verify it. Soak runs (invincible) are never uploaded. Installed while it lives.
#include "replay/RunRecorder.h"

namespace quorzy::app {

class RecordUploads {
public:
    explicit RecordUploads(replay::RunRecorder& recorder);
    ~RecordUploads();
    RecordUploads(const RecordUploads&) = delete;
    RecordUploads& operator=(const RecordUploads&) = delete;
};

} // namespace quorzy::app
