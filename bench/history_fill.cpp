// Writes a sealed history of text clips under the session keyring's history
// key, as the program would have saved it, for app_startup.sh's memory figure.
// Usage: history_fill <history file> <clips>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/SecretServiceKeyStore.h"
#include "store/ClipLog.h"
#include "store/HistoryKey.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: history_fill <history file> <clips>\n");
        return 2;
    }
    mulvo::SecretServiceKeyStore keyring;
    const mulvo::LoadedKey key = mulvo::HistoryKey::load(keyring);
    if (!key.stored) {
        std::fprintf(stderr, "history_fill: the keyring holds no history key\n");
        return 1;
    }
    mulvo::ClipLog log(argv[1], key.key);
    const long count = std::strtol(argv[2], nullptr, 10);
    const auto now = std::chrono::system_clock::now();
    for (long i = 0; i < count; ++i) {
        mulvo::Clip clip;
        clip.id = mulvo::Uuid::random();
        clip.date = now - std::chrono::seconds(count - i);
        clip.text = "Copied line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, " +
                    "once more with a number to make it its own, " + std::to_string(i * 7919);
        log.add(clip);
    }
    log.save();
    log.flush();
    return 0;
}
