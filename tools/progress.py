"""A progress line for long work on stderr: "report: 120/690 runs, 3.1 a second, 3m05s left". On a terminal it is
redrawn in place (at most four times a second); elsewhere (a pipe, a log file, CI) it is one line each 10 %. The
game's own (src/app/Progress.h) says the same in the same words.

    progress = Progress("report", "runs", len(jobs))
    for ... in ...:
        progress.update(done)
    progress.finish()
"""
import sys
import time


def fmt(who, unit, done, total, seconds):
    rate = done / seconds if seconds > 0 else 0.0
    if done >= total:
        left = "done"
    elif rate > 0:
        s = round((total - done) / rate)
        left = "%dh%02dm left" % (s // 3600, s // 60 % 60) if s >= 3600 else "%dm%02ds left" % (s // 60, s % 60)
    else:
        left = "time left unknown"
    return "%s: %d/%d %s, %.1f a second, %s" % (who, done, total, unit, rate, left)


class Progress:
    def __init__(self, who, unit, total, out=None, terminal=None):
        self.who, self.unit, self.total = who, unit, max(total, 1)
        self.out = out or sys.stderr
        self.terminal = self.out.isatty() if terminal is None else terminal
        self.start = time.monotonic()
        self.last_tenth, self.last_draw, self.drawn = 0, None, False

    def update(self, done):
        done = max(0, min(done, self.total))
        now = time.monotonic() - self.start
        text = fmt(self.who, self.unit, done, self.total, now)
        if self.terminal:
            if done < self.total and self.last_draw is not None and now - self.last_draw < 0.25:
                return
            self.last_draw = now
            self.out.write("\r" + text + "\033[K" + ("\n" if done >= self.total else ""))
            self.drawn = done < self.total
        else:
            tenth = done * 10 // self.total
            if tenth <= self.last_tenth:
                return
            self.last_tenth = tenth
            self.out.write(text + "\n")
        self.out.flush()

    def finish(self):
        if self.terminal and self.drawn:
            self.out.write("\n")
            self.out.flush()
            self.drawn = False


def tick(who, seconds):
    """A clock for work that runs a fixed time (the fuzz run): counts the seconds until `seconds` have passed."""
    progress = Progress(who, "seconds", seconds)
    start = time.monotonic()
    while True:
        elapsed = time.monotonic() - start
        progress.update(int(elapsed))
        if elapsed >= seconds:
            break
        time.sleep(min(1.0, seconds - elapsed))
    progress.finish()


if __name__ == "__main__":
    # python3 tools/progress.py tick WHO SECONDS
    if len(sys.argv) != 4 or sys.argv[1] != "tick":
        sys.exit("usage: progress.py tick WHO SECONDS")
    try:
        tick(sys.argv[2], int(sys.argv[3]))
    except KeyboardInterrupt:
        pass
