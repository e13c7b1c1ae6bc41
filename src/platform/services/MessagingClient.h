// The push-messaging client: tells its listeners about a new registration token and about received messages.
// On the desktop, the web and in tests there is no messaging service: the client says so once, when the first
// listener subscribes, and nothing ever arrives. FakeMessagingClient delivers what a test asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gd {

struct TokenReceivedEvent {
  std::string token;
};

struct MessageReceivedEvent {
  struct Message {
    std::string from;  // the sender
    std::string messageId;
    std::string body;
  } message;
};

class MessagingClient {
 public:
  using TokenListener = std::function<void(const void* sender, const TokenReceivedEvent&)>;
  using MessageListener = std::function<void(const void* sender, const MessageReceivedEvent&)>;

  virtual ~MessagingClient() = default;

  // Listeners stay subscribed for the client's life; they run on the main thread, in subscription order.
  void SubscribeTokenReceived(TokenListener listener);
  void SubscribeMessageReceived(MessageListener listener);
  std::size_t listenerCount() const { return _tokenListeners.size() + _messageListeners.size(); }

  virtual bool HasService() const = 0;

 protected:
  void RaiseTokenReceived(const TokenReceivedEvent& e);
  void RaiseMessageReceived(const MessageReceivedEvent& e);

 private:
  void SaySoOnce();

  std::vector<TokenListener> _tokenListeners;
  std::vector<MessageListener> _messageListeners;
  bool _said = false;
};

// The desktop's client: no service.
class DesktopMessagingClient : public MessagingClient {
 public:
  bool HasService() const override { return false; }
};

class FakeMessagingClient : public MessagingClient {
 public:
  bool HasService() const override { return true; }
  void DeliverToken(std::string token) { RaiseTokenReceived({std::move(token)}); }
  void DeliverMessage(std::string from, std::string body = {}) {
    MessageReceivedEvent e;
    e.message.from = std::move(from);
    e.message.body = std::move(body);
    RaiseMessageReceived(e);
  }
};

}  // namespace gd
