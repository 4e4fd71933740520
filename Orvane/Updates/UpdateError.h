#pragma once

#include <QString>

#include <optional>

// Why an exchange with the update service failed, with the text a user or the
// log is shown. `transport` carries the network's own description.
struct UpdateError {
    enum class Kind { decodingFailed, api, downloadFailed, invalidURL, invalidResponse, downloadUnauthorized, transport };
    Kind kind = Kind::transport;
    int statusCode = 0;
    std::optional<QString> message;   // the service's message (api), the underlying reason (decodingFailed, transport)

    static UpdateError decodingFailed(const QString& reason) { return {Kind::decodingFailed, 0, reason}; }
    static UpdateError api(int status, std::optional<QString> message) { return {Kind::api, status, std::move(message)}; }
    static UpdateError downloadFailed(int status) { return {Kind::downloadFailed, status, std::nullopt}; }
    static UpdateError invalidURL() { return {Kind::invalidURL, 0, std::nullopt}; }
    static UpdateError invalidResponse() { return {Kind::invalidResponse, 0, std::nullopt}; }
    static UpdateError downloadUnauthorized() { return {Kind::downloadUnauthorized, 0, std::nullopt}; }
    static UpdateError transport(const QString& text) { return {Kind::transport, 0, text}; }

    QString errorDescription() const;
};
