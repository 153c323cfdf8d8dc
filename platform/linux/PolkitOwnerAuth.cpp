/*
 * Checks a polkit action for this process in two asynchronous steps: ask allocates an Ask and
 * requests the authority, gotAuthority starts the check, and checked turns its result into an
 * outcome. Ask::answer delivers that outcome and deletes the Ask. Every step shares one
 * GCancellable and the alive flag, so the destructor can stop pending work and keep late callbacks
 * from calling done.
 */
#include "platform/linux/PolkitOwnerAuth.h"

#include <polkit/polkit.h>
#include <unistd.h>

namespace mulvo {

// Lives while the service does; each ask holds it, so that an answer that
// arrives after the service is gone is dropped.
struct PolkitOwnerAuth::Shared {
    // One cancellable serves every ask, so a single cancel in the destructor stops all of them.
    GCancellable* cancellable = g_cancellable_new();
    bool alive = true;
    ~Shared() { g_object_unref(cancellable); }
};

namespace {

using Outcome = OwnerAuthAnswer::Outcome;

struct Ask {
    std::shared_ptr<PolkitOwnerAuth::Shared> shared;
    std::string action;
    OwnerAuth::Done done;

    // Each ask ends here exactly once, on every path, also after a cancel, when alive is false and
    // done is skipped but the Ask is still freed.
    void answer(OwnerAuthAnswer result) {
        if (shared->alive) done(std::move(result));
        delete this;
    }
    // Takes ownership of error and frees it; a null error is reported as unknown.
    void fail(const char* what, GError* error) {
        std::string why = std::string(what) + " " + action + ": " + (error ? error->message : "unknown error");
        if (error) g_error_free(error);
        answer({Outcome::unavailable, std::move(why)});
    }
};

void checked(GObject* source, GAsyncResult* result, gpointer data) {
    auto* ask = static_cast<Ask*>(data);
    GError* error = nullptr;
    PolkitAuthorizationResult* outcome =
        polkit_authority_check_authorization_finish(POLKIT_AUTHORITY(source), result, &error);
    // A failed or cancelled check gives no result and ends the ask through fail.
    if (!outcome) return ask->fail("polkit could not check", error);
    OwnerAuthAnswer answer;
    if (polkit_authorization_result_get_is_authorized(outcome))
        answer = {Outcome::passed, {}};
    else if (polkit_authorization_result_get_is_challenge(outcome))
        // Still a challenge after asking with user interaction: no agent could ask.
        answer = {Outcome::noAgent, "polkit found no authentication agent for " + ask->action};
    else
        answer = {Outcome::refused, {}};
    g_object_unref(outcome);
    ask->answer(std::move(answer));
}

void gotAuthority(GObject*, GAsyncResult* result, gpointer data) {
    auto* ask = static_cast<Ask*>(data);
    GError* error = nullptr;
    PolkitAuthority* authority = polkit_authority_get_finish(result, &error);
    if (!authority) return ask->fail("polkit is not reachable for", error);
    PolkitSubject* subject = polkit_unix_process_new_for_owner(::getpid(), 0, static_cast<gint>(::getuid()));
    // The reason given to ask is not passed on, and no details go with the check; the Ask travels
    // on to checked as its user data.
    polkit_authority_check_authorization(authority, subject, ask->action.c_str(), nullptr,
                                         POLKIT_CHECK_AUTHORIZATION_FLAGS_ALLOW_USER_INTERACTION,
                                         ask->shared->cancellable, checked, ask);
    g_object_unref(subject);
    g_object_unref(authority);
}

} // namespace

PolkitOwnerAuth::PolkitOwnerAuth(std::string action)
    : action_(std::move(action)),
      shared_(std::make_shared<Shared>()) {}

PolkitOwnerAuth::~PolkitOwnerAuth() {
    // alive is cleared before the cancel, so any callback that the cancel brings about finds it
    // false.
    shared_->alive = false;
    g_cancellable_cancel(shared_->cancellable);
}

void PolkitOwnerAuth::ask(const std::string&, Done done) {
    auto* pending = new Ask{shared_, action_, std::move(done)};
    polkit_authority_get_async(shared_->cancellable, gotAuthority, pending);
}

} // namespace mulvo
