"""Measures querymend-server under hostile clients, on 127.0.0.1.

    python3 bench/server_hostile.py PORT PID

PID is the server's process (for its CPU time and resident memory, read from
/proc). First, with 200 slow or idle sockets held open (100 that only
connect, 100 that send one header line every 3 seconds), a normal client
opens a new connection per request and times 400 requests; then each costly
request is sent once, alone, with the server's CPU time and peak resident
memory before and after. Bounded: about half a minute in all.
"""
import os
import socket
import statistics
import sys
import threading
import time

port = int(sys.argv[1])
pid = int(sys.argv[2])
tick = os.sysconf("SC_CLK_TCK")


def cpu_ms():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / tick


def memory_kb(name):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def request(data, wait=10.0):
    """Sends data on a new connection; returns the answer's status line."""
    s = socket.create_connection(("127.0.0.1", port), timeout=wait)
    try:
        try:
            s.sendall(data)
        except OSError:
            pass  # refused before the whole request went out: the answer is still there
        answer = b""
        while b"\r\n" not in answer:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
        return answer.split(b"\r\n", 1)[0].decode("latin-1")
    finally:
        s.close()


# ----- 200 slow and idle sockets, and a normal client -----
held = []
stop = threading.Event()


def slow_sender():
    try:
        s = socket.create_connection(("127.0.0.1", port))
        held.append(s)
        s.sendall(b"GET /v1/check?word=fox HTTP/1.1\r\n")
        n = 0
        while not stop.wait(3.0):
            s.sendall(b"X-Slow-%d: 1\r\n" % n)
            n += 1
    except OSError:
        pass  # cut off by the server's deadline: it keeps no socket forever


for _ in range(100):
    held.append(socket.create_connection(("127.0.0.1", port)))
threads = [threading.Thread(target=slow_sender, daemon=True) for _ in range(100)]
for t in threads:
    t.start()
time.sleep(0.5)

times = []
failed = 0
for _ in range(400):
    start = time.perf_counter()
    try:
        status = request(b"GET /v1/check?word=fox HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", wait=5.0)
    except OSError:
        status = "no answer"
    times.append((time.perf_counter() - start) * 1000)
    if not status.startswith("HTTP/1.1 200"):
        failed += 1
stop.set()
for s in held:
    s.close()
times.sort()
print(f"normal client with 200 slow/idle sockets open: {len(times)} requests, {failed} not answered 200, "
      f"median {statistics.median(times):.2f} ms, p99 {times[int(len(times) * 0.99) - 1]:.2f} ms, "
      f"max {times[-1]:.2f} ms")

# ----- costly requests, one at a time -----
keys = "abcdefghijklmnopqrstuvwxyz0123456789"
many_keys = ("{" + ",".join(f'"{a}{b}{c}":0' for a in keys for b in keys for c in keys) + "}").encode()
bomb = os.urandom(859)
flood = b"".join(b"X-%d: y\r\n" % i for i in range(500000))
long_query = " ".join(["teh qiuck borwn fox"] * 50)
cases = [
    ("JSON body with 46,656 keys",
     b"POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
     % len(many_keys) + many_keys),
    ("Content-Encoding: br body",
     b"POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Encoding: br\r\nContent-Length: %d\r\n\r\n" % len(bomb)
     + bomb),
    ("500,000 headers", b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + flood + b"\r\n"),
    ("16 MiB PUT without a token",
     b"PUT /v1/custom/x HTTP/1.1\r\nHost: x\r\nContent-Length: 16777216\r\n\r\n" + b"[" * 65536),
    ("1,025 alternatives with Accept-Encoding: br",
     b"GET /v1/alternatives?q=" + long_query.replace(" ", "+").encode()
     + b"&max=1025 HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br\r\n\r\n"),
]
idle_rss = memory_kb("VmRSS")
print(f"idle RSS {idle_rss / 1024:.1f} MB")
for name, data in cases:
    cpu = cpu_ms()
    status = request(data)
    time.sleep(0.2)
    print(f"{name}: {status}; server CPU {cpu_ms() - cpu:.0f} ms; "
          f"peak RSS {memory_kb('VmHWM') / 1024:.1f} MB (idle {idle_rss / 1024:.1f} MB)")
