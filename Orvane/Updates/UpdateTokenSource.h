#pragma once

#include <QString>

#include <optional>

// Where the update service's access token comes from. This build has no
// account, so natively there is none; tests give one. A token is never stored
// or logged, and goes only to the update service's own origin.
class UpdateTokenSource {
public:
    struct Result {
        std::optional<QString> token;   // none: requests go without "Authorization"
        QString error;                  // set when the source failed
    };
    virtual ~UpdateTokenSource() = default;
    // `beta` is the channel the token is asked for.
    virtual Result token(bool beta) = 0;
};

class NoUpdateToken final : public UpdateTokenSource {
public:
    Result token(bool) override { return {}; }
};

// A token, or a failure, set by whoever drives it.
class FixedUpdateToken final : public UpdateTokenSource {
public:
    Result token(bool) override { return result; }
    Result result;
};
