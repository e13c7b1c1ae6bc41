#!/usr/bin/env python3
"""A collector for trying the analytics delivery: takes POSTs of JSON lines and appends each line it accepts to a
file, and misbehaves on purpose as often as asked: answers 500, answers 429 with a Retry-After, stalls without an
answer, or hangs up halfway through reading the batch.

  collector.py --port 18200 --store taken.jsonl [--fail 0.2] [--throttle 0.1] [--stall 0.05] [--hangup 0.1]
               [--retry-after 1] [--stall-seconds 30] [--seed 1]

A line is accepted (written and flushed) before the 200 goes out, so a collector killed between the two makes
the sender send the batch again: the copies share their ids, and `summarize` counts them.

  collector.py summarize --store taken.jsonl     lines, distinct ids, copies, per stream the highest number seen
"""
import argparse
import http.server
import json
import random
import sys
import threading
import time


def serve(opts):
    rng = random.Random(opts.seed)
    lock = threading.Lock()
    store = open(opts.store, "a", encoding="utf-8")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            with lock:
                roll = rng.random()
            length = int(self.headers.get("Content-Length", "0"))
            edges = [opts.fail, opts.fail + opts.throttle, opts.fail + opts.throttle + opts.stall,
                     opts.fail + opts.throttle + opts.stall + opts.hangup]
            if roll < edges[3] and roll >= edges[2]:  # hang up mid-batch
                self.rfile.read(length // 2)
                self.close_connection = True
                self.connection.close()
                return
            body = self.rfile.read(length)
            if roll < edges[0]:
                return self.answer(500)
            if roll < edges[1]:
                return self.answer(429, {"Retry-After": str(opts.retry_after)})
            if roll < edges[2]:
                time.sleep(opts.stall_seconds)
                self.close_connection = True
                return
            with lock:
                store.write(body.decode("utf-8", errors="replace"))
                store.flush()
            self.answer(200)

        def do_OPTIONS(self):  # a browser's preflight
            self.answer(204, {"Access-Control-Allow-Methods": "POST", "Access-Control-Allow-Headers": "Content-Type"})

        def answer(self, status, headers=None):
            self.send_response(status)
            self.send_header("Access-Control-Allow-Origin", "*")  # a page on another origin may post
            for k, v in (headers or {}).items():
                self.send_header(k, v)
            self.send_header("Content-Length", "0")
            self.end_headers()

    class Server(http.server.ThreadingHTTPServer):
        allow_reuse_address = True
        daemon_threads = True

        def handle_error(self, request, client_address):
            pass  # a sender that hangs up or times out is part of the game here

    Server(("127.0.0.1", opts.port), Handler).serve_forever()


def summarize(store):
    lines, ids, streams = 0, set(), {}
    with open(store, encoding="utf-8", errors="replace") as f:
        for text in f:
            try:
                line = json.loads(text)
            except ValueError:
                continue
            lines += 1
            ident = line.get("id", "")
            ids.add(ident)
            stream, _, n = ident.rpartition("-")
            if n.isdigit():
                streams.setdefault(stream, set()).add(int(n))
    return {"lines": lines, "distinct": len(ids), "copies": lines - len(ids),
            "streams": {s: {"highest": max(v), "missing": sorted(set(range(1, max(v) + 1)) - v)[:20],
                            "missingCount": max(v) - len(v)} for s, v in streams.items()}}


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "summarize":
        ap = argparse.ArgumentParser()
        ap.add_argument("command")
        ap.add_argument("--store", required=True)
        print(json.dumps(summarize(ap.parse_args().store)))
        return 0
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--store", required=True)
    for name in ["fail", "throttle", "stall", "hangup"]:
        ap.add_argument("--" + name, type=float, default=0)
    ap.add_argument("--retry-after", type=int, default=1)
    ap.add_argument("--stall-seconds", type=float, default=30)
    ap.add_argument("--seed", type=int, default=1)
    serve(ap.parse_args())


if __name__ == "__main__":
    sys.exit(main())
