#pragma once

// A one-request HTTP server on the loopback interface, for the tests of downloads and of
// imports from a URL.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace tqtest
{

/** One GET on 127.0.0.1 answered with a status line, a Content-Length and (part of) a body,
    optionally trickled in chunks so that a download is still running when the test acts, and
    optionally held open after the part it sends (a server that stalls mid-body) until it is
    released (then it sends the rest) or stopped. */
struct LoopbackServer
{
    LoopbackServer (int status, juce::MemoryBlock bodyIn, juce::int64 bytesToSend = -1, int trickleMs = 0,
                    int trickleChunk = 16384, bool holdOpen = false)
        : body (std::move (bodyIn))
    {
        // The client may hang up mid-body (a cancelled download); that must not end the test run.
        std::signal (SIGPIPE, SIG_IGN);
        EXPECT_TRUE (listener.createListener (0, "127.0.0.1"));
        port = listener.getBoundPort();
        const auto sendCount = bytesToSend < 0 ? (juce::int64) body.getSize() : bytesToSend;

        thread = std::thread ([this, status, sendCount, trickleMs, trickleChunk, holdOpen]
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                return;

            juce::String request;
            char c = 0;

            while (! request.endsWith ("\r\n\r\n") && client->read (&c, 1, true) == 1)
                request += c;

            const auto head = "HTTP/1.1 " + juce::String (status) + (status == 200 ? " OK" : " Not Found")
                            + "\r\nContent-Length: " + juce::String ((juce::int64) body.getSize())
                            + "\r\nConnection: close\r\n\r\n";
            client->write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

            const int chunk = trickleMs > 0 ? trickleChunk : 1 << 20;

            for (juce::int64 sent = 0; sent < sendCount && ! stop;)
            {
                const int n = (int) juce::jmin<juce::int64> (chunk, sendCount - sent);

                if (client->write (static_cast<const char*> (body.getData()) + sent, n) != n)
                    break;

                sent += n;
                bytesSent = sent;

                for (int waited = 0; waited < trickleMs && ! stop; waited += 5)
                    juce::Thread::sleep (5);
            }

            holding = holdOpen;

            while (holdOpen && ! stop && ! released)
                juce::Thread::sleep (5);

            // Released, the server sends what it held back.
            if (released && ! stop)
                for (juce::int64 sent = sendCount; sent < (juce::int64) body.getSize();)
                {
                    const int n = (int) juce::jmin<juce::int64> (1 << 20, (juce::int64) body.getSize() - sent);

                    if (client->write (static_cast<const char*> (body.getData()) + sent, n) != n)
                        break;

                    sent += n;
                }

            client->close();
        });
    }

    ~LoopbackServer()
    {
        stop = true;
        listener.close();
        thread.join();
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port) + "/Tactera_4/Tactera+4+-+Factory+Soundset.tqpack"; }

    juce::StreamingSocket listener;
    juce::MemoryBlock body;
    int port = 0;
    std::atomic<bool> stop { false };
    std::atomic<bool> released { false };    // a held server sends the rest of the body
    std::atomic<bool> holding { false };     // the part before the hold has gone out
    std::atomic<juce::int64> bytesSent { 0 };   // of the body, so far
    std::thread thread;
};

} // namespace tqtest
