#!/usr/bin/env python3
# Three ovan-service instances on one PostgreSQL database behind nginx, all on loopback: a family
# signs up on one instance and goes on through the others, a replayed request and guessed tokens
# meet the same refusal on every instance, and an instance killed or stopped under load loses no
# write it acknowledged and no request in flight.
# usage: cluster_test.py OVAN_SERVICE START_POSTGRES; exits 77 (skipped) when PostgreSQL or nginx
# cannot start.
import hashlib
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

SKIP = 77
SHARED_KEY = "OvanKey14"
ENDPOINT = "/webService/default/index"
# A condition waited on is given this long before the test gives up.
BOUND = 60

service_binary, start_postgres = sys.argv[1], sys.argv[2]
tmp = tempfile.mkdtemp(prefix="ovan-cluster-")
os.chmod(tmp, 0o755)
cleanups = []


def finish(code):
    for c in reversed(cleanups):
        try:
            c()
        except Exception as error:  # a failing clean-up must not hide the result
            print("clean-up:", error, file=sys.stderr)
    shutil.rmtree(tmp, ignore_errors=True)
    sys.exit(code)


def skip(why):
    print("skipped:", why)
    finish(SKIP)


def check(condition, what):
    if not condition:
        print("FAILED:", what, file=sys.stderr)
        finish(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, what):
    deadline = time.monotonic() + BOUND
    while not condition():
        check(time.monotonic() < deadline, "in time: " + what)
        time.sleep(0.02)


def accepts(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


# PostgreSQL: the server the other tests use, or a throwaway one; a schema of our own on it.
server = os.environ.get("OVAN_TEST_POSTGRES", "")
if not server:
    started = subprocess.run([start_postgres], capture_output=True, text=True)
    if started.returncode != 0:
        skip("PostgreSQL did not start: " + started.stderr.strip())
    server = started.stdout.strip()
    cluster = started.stderr.split("cluster in ")[1].split(";")[0]
    cleanups.append(lambda: subprocess.run([start_postgres, "--stop", cluster]))
if not shutil.which("psql"):
    skip("psql is missing")
schema = "cluster_" + os.urandom(4).hex()
if subprocess.run(["psql", "-q", "-d", server, "-c", "CREATE SCHEMA " + schema]).returncode != 0:
    skip("PostgreSQL does not answer")
cleanups.append(lambda: subprocess.run(
    ["psql", "-q", "-d", server, "-c", "DROP SCHEMA " + schema + " CASCADE"], capture_output=True))
database = server + ("&" if "?" in server else "?") + "options=-csearch_path%3D" + schema

# Three instances, one key file: every instance must open the digests any other one sealed.
ports = [free_port() for _ in range(3)]
processes = [None, None, None]
metrics_ports = [0, 0, 0]
key_file = os.path.join(tmp, "service.key")


def start_instance(i):
    data = os.path.join(tmp, "instance%d" % i)
    log = open(os.path.join(tmp, "instance%d.log" % i), "a")
    p = subprocess.Popen(
        [service_binary, "--listen", "127.0.0.1:%d" % ports[i], "--metrics-listen", "127.0.0.1:0",
         "--db", database, "--data-dir", data, "--key-file", key_file, "--threads", "8",
         "--loops", "2", "--trusted-proxies", "127.0.0.1", "--drain-seconds", "1.5",
         "--log-format", "json"],
        stdout=subprocess.PIPE, stderr=log, text=True)
    for _ in range(2):
        line = p.stdout.readline()
        check(line, "instance %d starts" % i)
        if " metrics on " in line:
            metrics_ports[i] = int(line.rsplit(":", 1)[1])
    processes[i] = p


def stop_all():
    for p in processes:
        if p and p.poll() is None:
            p.kill()
            p.wait()


cleanups.append(stop_all)
for i in range(3):
    start_instance(i)

# nginx: one port balancing over the three, and one port for each instance alone.
nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)
if not nginx:
    skip("nginx is missing")
nginx_dir = os.path.join(tmp, "nginx")
for d in ("logs", "temp"):
    os.makedirs(os.path.join(nginx_dir, d))
# Run as root, nginx's workers run as nobody and write their temporary files here.
os.chmod(os.path.join(nginx_dir, "temp"), 0o777)
balanced = free_port()
alone = [free_port() for _ in range(3)]
proxying = """
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_set_header X-Real-IP $remote_addr;
      proxy_set_header X-Request-Id $request_id;
      proxy_next_upstream error timeout non_idempotent;
"""
upstreams = "\n".join(
    "  upstream one%d { server 127.0.0.1:%d; keepalive 4; keepalive_timeout 1s; }" % (i, ports[i])
    for i in range(3))
servers = "\n".join(
    "  server { listen 127.0.0.1:%d; location / { proxy_pass http://one%d; %s } }"
    % (alone[i], i, proxying) for i in range(3))
temp = os.path.join(nginx_dir, "temp")
with open(os.path.join(nginx_dir, "nginx.conf"), "w") as conf:
    conf.write("""
worker_processes 2;
pid %(dir)s/nginx.pid;
error_log %(dir)s/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path %(temp)s/body;
  proxy_temp_path %(temp)s/proxy;
  fastcgi_temp_path %(temp)s/fastcgi;
  uwsgi_temp_path %(temp)s/uwsgi;
  scgi_temp_path %(temp)s/scgi;
  upstream all {
    server 127.0.0.1:%(p0)d max_fails=1 fail_timeout=30s;
    server 127.0.0.1:%(p1)d max_fails=1 fail_timeout=30s;
    server 127.0.0.1:%(p2)d max_fails=1 fail_timeout=30s;
    keepalive 16;
    keepalive_timeout 1s;
  }
%(upstreams)s
  server { listen 127.0.0.1:%(balanced)d; location / { proxy_pass http://all; %(proxying)s } }
%(servers)s
}
""" % {"dir": nginx_dir, "temp": temp, "p0": ports[0], "p1": ports[1], "p2": ports[2],
       "upstreams": upstreams, "balanced": balanced, "proxying": proxying, "servers": servers})
nginx_process = subprocess.Popen(
    [nginx, "-p", nginx_dir, "-c", os.path.join(nginx_dir, "nginx.conf"), "-g", "daemon off;"],
    stderr=subprocess.PIPE)


def stop_nginx():
    nginx_process.terminate()
    nginx_process.wait()


cleanups.append(stop_nginx)
deadline = time.monotonic() + BOUND
while not all(accepts(p) for p in [balanced] + alone):
    if nginx_process.poll() is not None or time.monotonic() > deadline:
        skip("nginx did not start: " + nginx_process.stderr.read().decode(errors="replace"))
    time.sleep(0.02)


# The player's side of the protocol.
def sha(text):
    return hashlib.sha256(text.encode()).hexdigest()


def sealed(key, text):
    padded = text.encode().ljust((len(text) + 15) // 16 * 16, b"\0")
    encryptor = Cipher(algorithms.AES(key.ljust(16)[:16].encode()), modes.ECB()).encryptor()
    return (encryptor.update(padded) + encryptor.finalize()).hex()


def post(port, fields, source="127.0.0.2", headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                            source_address=(source, 0))
    try:
        connection.request("POST", ENDPOINT, urllib.parse.urlencode(fields),
                           dict({"Content-Type": "application/x-www-form-urlencoded"},
                                **(headers or {})))
        answer = connection.getresponse()
        body = answer.read()
        try:
            return answer.status, json.loads(body)
        except ValueError:
            return answer.status, {"status": "not json", "body": body[:200]}
    finally:
        connection.close()


class Parent:
    """One parent's device: the digest, the parent's number and the times its tokens use."""

    def __init__(self, email, password="secret-%s" % os.urandom(3).hex(), source="127.0.0.2"):
        self.email = email
        self.digest = sha(password)
        self.id = 0
        self.source = source
        self.next = int(time.time()) + 1
        self.children = []

    def fields(self, command, extra=(), digest=None):
        now = self.next
        self.next += 1
        token = sha((digest or (self.digest if self.id else "null")) + str(now))
        return [("xNow", str(now)), ("xToken", token), ("parent_id", str(self.id)),
                ("Command", command)] + list(extra)

    def call(self, port, command, extra=(), digest=None, headers=None):
        """Sends the command, following time_sync answers as the player does."""
        for _ in range(10):
            fields = self.fields(command, extra, digest)
            status, answer = post(port, fields, self.source, headers)
            if answer.get("status") != "time_sync":
                return status, answer
            self.next = int(fields[0][1]) + int(answer["result"]["time_diff"])
        return status, answer

    def sign_up_and_in(self, up, into, child_on):
        status, answer = self.call(up, "SignUp", [
            ("email", self.email), ("password", sealed(SHARED_KEY, self.digest)),
            ("first_name", "Ann"), ("last_name", "Lee"), ("country_id", "1")],
            digest=self.digest)
        check(answer.get("status") == "success", "sign-up: %s" % answer)
        status, answer = self.call(into, "SignIn", [("email", self.email)], digest=self.digest)
        check(answer.get("status") == "success", "sign-in: %s" % answer)
        self.id = answer["result"]["parent_id"]
        status, answer = self.call(child_on, "CreateChild", [("child_full_name", "Mia")])
        check(answer.get("status") == "success", "child: %s" % answer)
        self.children.append(answer["result"]["id"])


def entry(stamp, guid="LVL01_U01A01"):
    return {"guid": guid, "has_score": 1, "percent": 80, "timestamp": stamp, "star": 2}


def stamp_of(n):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(1735689600 + n))


def stored(parent, port):
    status, answer = parent.call(port, "ResultSync",
                                 [("child_id", str(parent.children[0])), ("result", "0")])
    check(answer.get("status") == "success", "read of results: %s" % answer)
    return {e["guid"]: e["timestamp"] for e in answer["result"]}


# A family signs up through the first instance and goes on through the others.
ann = Parent("ann@example.org")
ann.sign_up_and_in(alone[0], alone[1], alone[2])
status, answer = ann.call(alone[0], "AccountSync")
check([c["id"] for c in answer["result"]["child"]] == ann.children, "children on another instance")

# A list written through one instance is read through another, also once that one keeps a list.
write = [("child_id", str(ann.children[0]))]
status, answer = ann.call(alone[0], "ResultSync",
                          write + [("result", json.dumps([entry("2025-01-01 10:00:00")]))])
check(answer.get("status") == "success", "first write: %s" % answer)
check(stored(ann, alone[1]) == {"LVL01_U01A01": "2025-01-01 10:00:00"}, "read on another")
ann.call(alone[2], "ResultSync", write + [("result", json.dumps([entry("2025-01-01 11:00:00")]))])
check(stored(ann, alone[1]) == {"LVL01_U01A01": "2025-01-01 11:00:00"}, "kept list moved on")

# A request replayed to another instance is refused there.
request = ann.fields("AccountSync")
status, first = post(alone[1], request)
check(first.get("status") == "success", "the request itself: %s" % first)
for port in (alone[2], alone[0], alone[1]):
    status, again = post(port, request)
    check(again.get("status") == "time_sync", "a replay is refused: %s" % again)

# Guessed tokens count on every instance together: ten from one address, then refusal there,
# whatever the token and whatever address the client writes in its own X-Forwarded-For.
bob = Parent("bob@example.org", source="127.0.0.3")
bob.sign_up_and_in(alone[0], alone[1], alone[2])
for n in range(10):
    status, answer = bob.call(alone[n % 3], "AccountSync", digest="0" * 64)
    check(answer["result"].get("error_code") == 17, "guess %d: %s" % (n, answer))
for port in alone:
    status, answer = bob.call(port, "AccountSync", digest="0" * 64)
    check(answer["result"].get("error_code") == 4, "over the limit: %s" % answer)
    status, answer = bob.call(port, "AccountSync")
    check(answer["result"].get("error_code") == 4, "the right token refused too: %s" % answer)
    status, answer = bob.call(port, "AccountSync", headers={"X-Forwarded-For": "10.9.8.7"})
    check(answer["result"].get("error_code") == 4, "a written address changes nothing: %s" % answer)
bob.source = "127.0.0.4"
status, answer = bob.call(alone[2], "AccountSync")
check(answer.get("status") == "success", "another address is not blocked: %s" % answer)

# The probes and the metrics, on the metrics listener.
def get(port, path):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request("GET", path)
        answer = connection.getresponse()
        return answer.status, answer.read().decode()
    finally:
        connection.close()


check(get(metrics_ports[0], "/healthz")[0] == 200, "alive")
check(get(metrics_ports[0], "/readyz")[0] == 200, "ready")
check(get(ports[0], "/metrics")[0] == 404, "no metrics on the public listener")
status, text = get(metrics_ports[1], "/metrics")
for line in ('ovan_requests_total{command="SignIn"} 2', 'ovan_errors_total{code="17"}',
             'ovan_request_duration_seconds_bucket{command="AccountSync",le="+Inf"}',
             'ovan_batch_size_count{batch="token_claims"}', "ovan_db_pool_connections"):
    check(line in text, "metrics hold " + line)


# Load: each client its own parent, writing one newer result after another through the balanced
# port; every write acknowledged must be in the list afterwards.
class Writer(threading.Thread):
    def __init__(self, parent, count, start_at):
        super().__init__()
        self.parent = parent
        self.count = count
        self.start_at = start_at
        self.acknowledged = 0
        self.failures = []

    def run(self):
        for n in range(self.start_at, self.start_at + self.count):
            fields = [("child_id", str(self.parent.children[0])),
                      ("result", json.dumps([entry(stamp_of(n))]))]
            try:
                status, answer = self.parent.call(balanced, "ResultSync", fields)
            except OSError as error:
                self.failures.append(str(error))
                continue
            if answer.get("status") == "success":
                self.acknowledged = n
            else:
                self.failures.append("%d %s" % (status, answer))


def load(count, start_at, during):
    # Parents of their own each time: a parent has one time a second, and a minute ahead at most.
    writers = []
    for n in range(6):
        p = Parent("load%d-%d@example.org" % (start_at, n))
        p.sign_up_and_in(balanced, balanced, balanced)
        writers.append(p)
    threads = [Writer(p, count, start_at) for p in writers]
    for t in threads:
        t.start()
    wait_until(lambda: sum(1 for t in threads if t.acknowledged) == len(threads), "writes begin")
    during()
    for t in threads:
        t.join()
    for t in threads:
        check(stored(t.parent, alone[2]).get("LVL01_U01A01", "") >= stamp_of(t.acknowledged),
              "acknowledged write of %s kept" % t.parent.email)
    return threads


def kill_first():
    processes[0].kill()
    processes[0].wait()


threads = load(40, 1000, kill_first)
check(all(t.acknowledged == 1039 for t in threads), "the last writes went through the others")

# Instance 0 comes back; instance 1 is stopped with SIGTERM under load and drops nothing.
start_instance(0)
wait_until(lambda: accepts(ports[0]), "instance 0 back")
stopped = {}


def terminate_second():
    processes[1].send_signal(signal.SIGTERM)

    def not_ready():
        try:
            stopped["readyz"] = get(metrics_ports[1], "/readyz")[0]
        except OSError:
            stopped["readyz"] = "closed"
        return stopped["readyz"] != 200

    wait_until(not_ready, "readiness turns false")
    stopped["code"] = processes[1].wait(timeout=BOUND)


threads = load(40, 2000, terminate_second)
check(stopped["readyz"] == 503, "not ready while draining: %s" % stopped)
check(stopped["code"] == 0, "a clean exit: %s" % stopped)
for t in threads:
    check(not t.failures, "no request dropped: %s" % t.failures[:3])

# One line per request, with nginx's request id, and nothing secret in it.
secrets = [ann.email, ann.digest, bob.email, bob.digest, first and request[1][1]]
lines = 0
for i in range(3):
    with open(os.path.join(tmp, "instance%d.log" % i)) as log:
        for line in log:
            if not line.startswith("{"):
                continue
            record = json.loads(line)
            lines += 1
            # Only the one request sent to an instance directly has an id of the instance's own.
            check(len(record["request_id"]) == 32 or record["command"] == "other",
                  "nginx's request id: %s" % line)
            check({"command", "http_status", "status", "duration_ms"} <= record.keys(), line)
            for secret in secrets:
                check(secret not in line, "no secret in the log: %s" % line)
check(lines > 100, "requests logged: %d" % lines)
print("ok")
finish(0)
