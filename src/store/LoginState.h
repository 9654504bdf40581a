// The agent's login state as the store and the server layer read it; the application context owns it.
#pragma once

#include <string>

struct LoginState {
    bool loggedIn = false;
    std::wstring userName;     // "user@company" as typed
    std::wstring userId;       // text before the first "@"
    std::wstring companyId;    // text after the first "@"
    bool admin = false;        // company administrator: may change public knowledge
    // Server change times of private and public knowledge, from the login reply.
    std::wstring privateChangeTime;
    std::wstring publicChangeTime;
    // Values of the last login reply, whatever it decided. The tip and its link (narrow, as sent) go
    // to the knowledge-base window's sign-up hint; the featured page's caption and link to the mini
    // chat dialog; the refusal's page is offered with a refusal's message.
    std::string tipText;
    std::string tipUrl;
    std::wstring hotName;
    std::wstring hotUrl;
    std::string refusalUrl;
    // The server wants answer use reported ("/app/click?").
    bool usageLogging = false;

    // The ids while logged in, the empty text otherwise.
    std::wstring CurrentUserId() const { return loggedIn ? userId : std::wstring(); }
    std::wstring CurrentCompanyId() const { return loggedIn ? companyId : std::wstring(); }
};
