// SPDX-License-Identifier: MIT
#include "app/instance_request.h"

namespace telvox {

namespace {
constexpr std::string_view kShow = "show";
// The tab separates the kind from its text, so a line such as "show\tx" matches no prefix and is
// refused.
constexpr std::string_view kCall = "call\t";
constexpr std::string_view kRefuse = "refuse\t";
} // namespace

InstanceRequest RequestFromCommandLine(const CommandLine& commandLine)
{
    // No number argument gives the default request: Show with empty text.
    if (!commandLine.argument)
        return {};
    CallArgument call = NumberFromArgument(*commandLine.argument);
    // A refusal takes precedence over any number the argument produced.
    if (!call.refusal.empty())
        return {InstanceRequest::Kind::Refuse, std::move(call.refusal)};
    return {InstanceRequest::Kind::Call, std::move(call.number)};
}

std::string EncodeRequest(const InstanceRequest& request)
{
    switch (request.kind) {
    case InstanceRequest::Kind::Call:
        return std::string(kCall) + request.text + "\n";
    case InstanceRequest::Kind::Refuse:
        return std::string(kRefuse) + request.text + "\n";
    case InstanceRequest::Kind::Show:
        break;
    }
    return std::string(kShow) + "\n";
}

std::optional<InstanceRequest> DecodeRequest(std::string_view line)
{
    // The line is measured without its "\n", so up to kMaxRequestLine bytes of content pass.
    if (line.size() > kMaxRequestLine)
        return std::nullopt;
    if (line == kShow)
        return InstanceRequest{};
    if (line.starts_with(kCall)) {
        const std::string_view number = line.substr(kCall.size());
        // A number the command line would refuse is dropped here as well, so the running Telvox
        // never dials it.
        if (!RefusalForNumber(number).empty())
            return std::nullopt;
        return InstanceRequest{InstanceRequest::Kind::Call, std::string(number)};
    }
    if (line.starts_with(kRefuse)) {
        const std::string_view message = line.substr(kRefuse.size());
        // An empty message, or one holding a line break, is not a valid refusal.
        if (message.empty() || message.find_first_of("\r\n") != std::string_view::npos)
            return std::nullopt;
        return InstanceRequest{InstanceRequest::Kind::Refuse, std::string(message)};
    }
    return std::nullopt;
}

} // namespace telvox
