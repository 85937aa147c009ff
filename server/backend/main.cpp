// quorzy-backend: serves the game's REST API, or runs an operator command on its data directory.

#include "server/backend/AccountRules.h"
#include "server/backend/BackendServer.h"
#include "server/backend/Config.h"
#include "server/backend/ShutdownSignals.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace quorzy::backend;

namespace {

// Returns the process exit status, so callers can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "quorzy-backend: %s\n", message.c_str());
    return 1;
}

// Needs no validateForServing, so it works with a configuration that could not serve. One
// connection is enough for its single call.
int grantNft(const Invocation& invocation) {
    auto storage = openStorage(invocation.config, 1);
    if (!storage) return fail(storage.error().message);
    auto granted = (*storage)->grantNft(normalisedEmail(invocation.email));
    if (!granted) return fail(granted.error().message);
    // Two layers of failure: the Result above is empty when the database failed, while false
    // inside it means that no row matched the address.
    if (!*granted) return fail("no account has the e-mail address " + invocation.email);
    std::printf("NFT granted to %s\n", invocation.email.c_str());
    return 0;
}

int serve(const Invocation& invocation) {
    if (auto valid = validateForServing(invocation.config); !valid) return fail(valid.error().message);
    ShutdownSignals signals;
    auto server = BackendServer::create(invocation.config);
    if (!server) return fail(server.error().message);
    // Handed over before serve() starts, because this thread stays in serve() until the server
    // ends.
    signals.watch([&server] { (*server)->stop(); });
    auto served = (*server)->serve();
    if (!served) return fail(served.error().message);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The database, its journal and the mail files are for the owner alone.
    ::umask(0077);
    // Skips argv[0], the program's own name.
    auto invocation = parseInvocation(std::vector<std::string>(argv + 1, argv + argc));
    if (!invocation) return fail(invocation.error().message + "\n" + usageText());
    switch (invocation->command) {
    case Invocation::Command::Help: std::fputs(usageText().c_str(), stdout); return 0;
    case Invocation::Command::GrantNft: return grantNft(*invocation);
    // Leaves the switch instead of returning, so that main ends in a return whatever the command's
    // value is.
    case Invocation::Command::Serve: break;
    }
    return serve(*invocation);
}
