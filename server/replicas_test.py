"""Three replicas of querymend-server behind nginx, sharing a folder of site
word lists: a list changed through the balancer reaches every replica within
the bound, and while load runs no request fails and none answers from a mix
of the old and the new list.

    replicas_test.py SERVER DICTIONARIES

Exits 77 (skipped) when nginx is not installed, unless QM_REQUIRE_REPLICA_TEST
is set (CI sets it).
"""
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

BOUND = 2.0  # seconds: the documented bound with the default look at the folder
TOKEN = "replica-test-admin-token"
# The safe query keeps the words of the list in force: one list or the
# other, never two words of one and none of the other.
QUERY = "zorblax quindle zorblaxx quindlee"
OLD = ["zorblax", "quindle"]
NEW = ["zorblaxx", "quindlee"]
ANSWERS = {"zorblax quindle": "old", "zorblaxx quindlee": "new"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        c.request(method, path, body=body, headers=headers or {})
        r = c.getresponse()
        return r.status, r.read().decode()
    finally:
        c.close()


def safe_path():
    return "/v1/safe?q=" + urllib.parse.quote(QUERY)


def answer_of(body):
    m = re.search(r'"safe":"([^"]*)"', body)
    return m.group(1) if m else None


def put_list(port, words):
    body = "[" + ",".join('"%s"' % w for w in words) + "]"
    return request(port, "PUT", "/v1/custom/shop", body,
                   {"Authorization": "Bearer " + TOKEN, "Content-Type": "application/json"})


class Fleet:
    def __init__(self, server, dictionaries, work):
        self.work = work
        self.lists = os.path.join(work, "site-lists")
        os.makedirs(self.lists)
        token = os.path.join(work, "token")
        with open(token, "w") as f:
            f.write(TOKEN + "\n")
        self.servers, self.ports = [], []
        for i in range(3):
            log = open(os.path.join(work, "server%d.log" % i), "w+")
            p = subprocess.Popen([server, "--dictionaries", dictionaries, "--listen", "127.0.0.1", "--port", "0",
                                  "--admin-token-file", token, "--site-lists", self.lists, "--quiet",
                                  "--threads", "16"], stderr=log)
            self.servers.append((p, log))
        for p, log in self.servers:
            self.ports.append(self._announced(p, log))
        self.balancer = free_port()
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""
worker_processes 1;
error_log %(w)s/nginx-error.log;
pid %(w)s/nginx.pid;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path %(w)s/body;
  proxy_temp_path %(w)s/proxy;
  fastcgi_temp_path %(w)s/fastcgi;
  uwsgi_temp_path %(w)s/uwsgi;
  scgi_temp_path %(w)s/scgi;
  upstream replicas {
%(servers)s
    keepalive 16;
  }
  server {
    listen 127.0.0.1:%(port)d;
    location / {
      proxy_pass http://replicas;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_next_upstream off;
    }
  }
}
""" % {"w": work, "port": self.balancer,
       "servers": "\n".join("    server 127.0.0.1:%d;" % p for p in self.ports)})
        self.nginx = subprocess.Popen(["nginx", "-p", work, "-c", conf, "-g", "daemon off;"],
                                      stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while True:
            try:
                if request(self.balancer, "GET", "/readyz")[0] == 200:
                    break
            except OSError:
                pass
            if time.time() > deadline or self.nginx.poll() is not None:
                raise RuntimeError("nginx did not start: " + open(os.path.join(work, "nginx-error.log")).read())
            time.sleep(0.05)

    @staticmethod
    def _announced(p, log):
        deadline = time.time() + 60
        while time.time() < deadline:
            log.seek(0)
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", log.read())
            if m:
                return int(m.group(1))
            if p.poll() is not None:
                log.seek(0)
                raise RuntimeError("a replica did not start: " + log.read())
            time.sleep(0.05)
        raise RuntimeError("a replica did not announce its port")

    def stop(self):
        if getattr(self, "nginx", None):
            self.nginx.send_signal(signal.SIGQUIT)
            self.nginx.wait(10)
        codes = []
        for p, log in self.servers:
            p.send_signal(signal.SIGTERM)
            codes.append(p.wait(30))
            log.close()
        return codes


def until_every_replica(fleet, expected, start):
    """Seconds after `start` at which each replica answered `expected`."""
    taken = []
    for port in fleet.ports:
        while True:
            status, body = request(port, "GET", safe_path())
            if status == 200 and answer_of(body) == expected:
                taken.append(time.time() - start)
                break
            if time.time() - start > BOUND + 3:
                taken.append(float("inf"))
                break
            time.sleep(0.02)
    return taken


class Load:
    """Threads asking the balancer the safe query over keep-alive connections."""

    def __init__(self, port, threads=4):
        self.port, self.stopping, self.answers, self.failures = port, False, [], []
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self._run) for _ in range(threads)]
        for t in self.threads:
            t.start()

    def _run(self):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        while not self.stopping:
            sent = time.time()
            try:
                c.request("GET", safe_path())
                r = c.getresponse()
                body = r.read().decode()
                got = answer_of(body) if r.status == 200 else None
                with self.lock:
                    if got is None:
                        self.failures.append("%d %s" % (r.status, body[:200]))
                    else:
                        self.answers.append((sent, time.time(), got))
            except (OSError, http.client.HTTPException) as e:
                with self.lock:
                    self.failures.append(repr(e))
                c.close()
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        c.close()

    def stop(self):
        self.stopping = True
        for t in self.threads:
            t.join()


def main():
    server, dictionaries = sys.argv[1], sys.argv[2]
    if shutil.which("nginx") is None and not os.path.exists("/usr/sbin/nginx"):
        if os.environ.get("QM_REQUIRE_REPLICA_TEST"):
            print("nginx is not installed (tools/deps.sh tests installs it)")
            return 1
        print("skipped: nginx is not installed")
        return 77
    os.environ["PATH"] += os.pathsep + "/usr/sbin"
    work = tempfile.mkdtemp(prefix="qm-replicas-")
    os.chmod(work, 0o755)  # nginx's workers run as another user when started by root
    failed = []
    fleet = None
    try:
        fleet = Fleet(server, dictionaries, work)
        status, body = put_list(fleet.balancer, OLD)
        assert status == 200, body
        start = time.time()
        print("old list on every replica after", until_every_replica(fleet, " ".join(OLD), start))

        load = Load(fleet.balancer)
        time.sleep(1.0)
        changed = time.time()
        status, body = put_list(fleet.balancer, NEW)
        if status != 200:
            failed.append("PUT through the balancer: %d %s" % (status, body))
        taken = until_every_replica(fleet, " ".join(NEW), changed)
        print("new list on every replica after (s):", ", ".join("%.2f" % t for t in taken))
        if max(taken) > BOUND:
            failed.append("a replica took longer than %.1f s: %s" % (BOUND, taken))

        # A deployment renaming a list into the folder is seen the same way.
        part = os.path.join(fleet.lists, "menu.words.part")
        with open(part, "w") as f:
            f.write("plimbus\n")
        deployed = time.time()
        os.rename(part, os.path.join(fleet.lists, "menu.words"))
        seen = []
        for port in fleet.ports:
            while '"correct":true' not in request(port, "GET", "/v1/check?word=plimbus")[1]:
                if time.time() - deployed > BOUND + 3:
                    break
                time.sleep(0.02)
            seen.append(time.time() - deployed)
        print("deployed list on every replica after (s):", ", ".join("%.2f" % t for t in seen))
        if max(seen) > BOUND:
            failed.append("a replica took longer than %.1f s for a deployed list: %s" % (BOUND, seen))

        time.sleep(1.0)
        load.stop()
        kinds = [ANSWERS.get(a[2], "mixed") for a in load.answers]
        late_old = [a for a in load.answers if a[0] > changed + BOUND and ANSWERS.get(a[2]) == "old"]
        print("load: %d answers (%d old, %d new), %d failed, %d mixed" % (
            len(kinds), kinds.count("old"), kinds.count("new"), len(load.failures), kinds.count("mixed")))
        if load.failures:
            failed.append("failed requests: %s" % load.failures[:5])
        if "mixed" in kinds:
            failed.append("mixed answers: %s" % [a[2] for a in load.answers if ANSWERS.get(a[2]) is None][:5])
        if late_old:
            failed.append("%d answers from the old list after the bound" % len(late_old))
        if not kinds.count("new"):
            failed.append("no answer from the new list under load")
    finally:
        if fleet:
            codes = fleet.stop()
            if any(codes):
                failed.append("replicas exited with %s" % codes)
                for i in range(3):
                    print(open(os.path.join(work, "server%d.log" % i)).read())
        shutil.rmtree(work, ignore_errors=True)
    for f in failed:
        print("FAILED:", f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
