/*
 * Subscribing appends to one of two lists, and a subclass with an event to report raises it to the
 * matching list in order; an empty listener is stored and counted but skipped at delivery.
 */
#include "platform/services/MessagingClient.h"

#include "platform/core/Log.h"

namespace gd {

void MessagingClient::SubscribeTokenReceived(TokenListener listener) {
  SaySoOnce();
  _tokenListeners.push_back(std::move(listener));
}

void MessagingClient::SubscribeMessageReceived(MessageListener listener) {
  SaySoOnce();
  _messageListeners.push_back(std::move(listener));
}

void MessagingClient::SaySoOnce() {
  if (_said || HasService()) return;
  _said = true;
  Log::Message("Messaging: no push-messaging service on this platform; no token or message will arrive");
}

void MessagingClient::RaiseTokenReceived(const TokenReceivedEvent& e) {
  std::vector<TokenListener> listeners = _tokenListeners;  // a listener may subscribe another
  for (const auto& l : listeners)
    if (l) l(this, e);
}

void MessagingClient::RaiseMessageReceived(const MessageReceivedEvent& e) {
  // Iterated as a copy, since a push_back during the loop could invalidate its iterators; a
  // listener added meanwhile first hears the next message.
  std::vector<MessageListener> listeners = _messageListeners;
  for (const auto& l : listeners)
    if (l) l(this, e);
}

}  // namespace gd
