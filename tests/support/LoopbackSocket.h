#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks: the tests' stand-in for servers that misbehave
// (never answer, hang up), which the local HTTP server cannot play.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The listening socket and its port; -1 with a test failure when the system refuses one.
inline int listenOnLoopback(int backlog, int& port)
{
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listening, backlog) != 0 ||
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no listening socket";
        port = 0;
        return listening;
    }
    port = ntohs(address.sin_port);
    return listening;
}
