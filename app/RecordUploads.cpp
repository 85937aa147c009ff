#include "app/RecordUploads.h"

#include "game/score/ScorePosts.h"
#include "net/NetworkAPImanager.h"
#include "replay/RecordCodec.h"

namespace quorzy::app {

RecordUploads::RecordUploads(replay::RunRecorder& recorder) {
    scorePosts::postedSink = [&recorder](const std::string& board) {
        recorder.snapshotAfterFrame([board](replay::RunRecord record) {
            NetworkAPImanager* api = NetworkAPImanager::instance;
            if (record.start.invincible || !api) return;
            const std::vector<std::uint8_t> bytes = replay::encodeRecord(record);
            // A failed upload is logged by the client; the record stays in the data folder's runs/.
            api->UploadRunRecord(board, std::string(bytes.begin(), bytes.end()), {}, {});
        });
    };
}

RecordUploads::~RecordUploads() { scorePosts::postedSink = nullptr; }

} // namespace quorzy::app
