// Where there is no batch reader (Windows, and POSIX systems without io_uring): every pair is
// compared on its own.
#include "batch_reader.h"

namespace platform {

struct BatchReader::Ring {};

BatchReader::~BatchReader() = default;

bool BatchReader::Start() { return false; }

void BatchReader::Compare(PairBatch& batch, const PairReading&) {
    for (int i = 0; i < batch.Count(); ++i) batch.Found(i, {PairOutcome::Declined});
}

bool BatchReadingAvailable() { return false; }

}  // namespace platform
