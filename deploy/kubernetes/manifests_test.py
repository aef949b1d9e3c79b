"""The Kubernetes manifests and the container recipe: they parse, they agree
with each other, and the Deployment's arguments start the real service,
whose probes answer and which takes the ConfigMap's word lists, mounted as
the kubelet mounts them, again after an update.

    manifests_test.py SERVER DICTIONARIES
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER, DICTIONARIES = sys.argv[1], sys.argv[2]


def load():
    docs = {}
    for path in sorted(glob.glob(os.path.join(HERE, "*.yaml"))):
        with open(path) as f:
            for doc in yaml.safe_load_all(f):
                docs[doc["kind"]] = (os.path.basename(path), doc)
    return docs


def options(args):
    """--name value pairs (and flags, as None) of an argument list."""
    out, i = {}, 0
    while i < len(args):
        name = args[i]
        assert name.startswith("--"), "not an option: %r" % name
        if i + 1 < len(args) and not args[i + 1].startswith("--"):
            out[name] = args[i + 1]
            i += 2
        else:
            out[name] = None
            i += 1
    return out


def mount_config_map(folder, data, version):
    """Lays out a ConfigMap volume as the kubelet does: a folder per version,
    "..data" linking to the current one (swapped by a rename), and each key a
    link through "..data"."""
    os.makedirs(folder, exist_ok=True)
    stamp = "..2026_%02d" % version
    os.makedirs(os.path.join(folder, stamp))
    for key, value in data.items():
        with open(os.path.join(folder, stamp, key), "w") as f:
            f.write(value)
    os.symlink(stamp, os.path.join(folder, "..data_tmp"))
    os.rename(os.path.join(folder, "..data_tmp"), os.path.join(folder, "..data"))
    for key in data:
        if not os.path.islink(os.path.join(folder, key)):
            os.symlink(os.path.join("..data", key), os.path.join(folder, key))


def get(port, path):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=10) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()


class Manifests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.docs = load()
        cls.deployment = cls.docs["Deployment"][1]
        cls.pod = cls.deployment["spec"]["template"]["spec"]
        cls.container = cls.pod["containers"][0]
        cls.args = options(cls.container["args"])

    def test_kustomization_names_every_manifest(self):
        listed = set(self.docs["Kustomization"][1]["resources"])
        files = {name for name, doc in self.docs.values() if doc["kind"] != "Kustomization"}
        self.assertEqual(listed, files)

    def test_the_pieces_name_each_other(self):
        labels = self.deployment["spec"]["template"]["metadata"]["labels"]
        self.assertEqual(self.deployment["spec"]["selector"]["matchLabels"], labels)
        service = self.docs["Service"][1]
        self.assertEqual(service["spec"]["selector"], labels)
        port_names = {p["name"]: p["containerPort"] for p in self.container["ports"]}
        self.assertIn(service["spec"]["ports"][0]["targetPort"], port_names)
        self.assertEqual(port_names["http"], int(self.args["--port"]))
        for probe, path in (("readinessProbe", "/readyz"), ("livenessProbe", "/healthz")):
            self.assertEqual(self.container[probe]["httpGet"]["path"], path)
            self.assertIn(self.container[probe]["httpGet"]["port"], port_names)
        hpa = self.docs["HorizontalPodAutoscaler"][1]["spec"]
        self.assertEqual(hpa["scaleTargetRef"]["name"], self.deployment["metadata"]["name"])
        self.assertEqual(hpa["metrics"][0]["resource"]["name"], "cpu")
        # The autoscaler measures CPU against what the pod requests.
        self.assertIn("cpu", self.container["resources"]["requests"])
        self.assertIn("memory", self.container["resources"]["requests"])
        mount = self.container["volumeMounts"][0]
        self.assertEqual(mount["mountPath"], self.args["--site-lists"])
        volume = next(v for v in self.pod["volumes"] if v["name"] == mount["name"])
        self.assertEqual(volume["configMap"]["name"], self.docs["ConfigMap"][1]["metadata"]["name"])
        for key in self.docs["ConfigMap"][1]["data"]:
            self.assertRegex(key, r"^[A-Za-z0-9_-]{1,64}\.words$")

    def test_runs_unprivileged_on_a_read_only_root(self):
        self.assertTrue(self.pod["securityContext"]["runAsNonRoot"])
        self.assertNotEqual(self.pod["securityContext"]["runAsUser"], 0)
        self.assertTrue(self.container["securityContext"]["readOnlyRootFilesystem"])
        self.assertFalse(self.container["securityContext"]["allowPrivilegeEscalation"])

    def test_container_recipe_installs_the_service_packages(self):
        with open(os.path.join(HERE, "..", "Containerfile")) as f:
            recipe = f.read()
        self.assertRegex(recipe, r"(?m)^FROM debian:[0-9]+-slim$")
        for package in ("querymend-server", "querymend-dictionary-english"):
            self.assertIn("build/package/packages/%s_*.deb" % package, recipe)
        user = re.search(r"(?m)^USER (\d+)", recipe)
        self.assertTrue(user and user.group(1) == str(self.pod["securityContext"]["runAsUser"]))
        self.assertIn('ENTRYPOINT ["/usr/bin/querymend-server"]', recipe)
        self.assertEqual(self.container["image"].split(":")[-1], re.search(
            r"querymend-server:([0-9.]+)", recipe).group(1))

    def test_the_arguments_start_the_service(self):
        work = tempfile.mkdtemp(prefix="qm-manifests-")
        config_map = self.docs["ConfigMap"][1]["data"]
        words = [w for v in config_map.values() for w in v.split()]
        lists = os.path.join(work, "site-lists")
        mount_config_map(lists, config_map, 1)
        paths = {"--dictionaries": DICTIONARIES, "--site-lists": lists, "--listen": "127.0.0.1", "--port": "0"}
        args = []
        for name, value in self.args.items():
            args.append(name)
            if value is not None:
                args.append(paths.get(name, value))
        log = open(os.path.join(work, "server.log"), "w+")
        server = subprocess.Popen([SERVER] + args, stderr=log)
        try:
            port = None
            deadline = time.time() + 60
            while port is None and time.time() < deadline and server.poll() is None:
                log.seek(0)
                m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", log.read())
                port = int(m.group(1)) if m else None
                time.sleep(0.05)
            log.seek(0)
            self.assertIsNotNone(port, log.read())
            for probe in ("readinessProbe", "livenessProbe"):
                self.assertEqual(get(port, self.container[probe]["httpGet"]["path"])[0], 200)
            for word in words:
                self.assertIn('"correct":true', get(port, "/v1/check?word=" + word)[1])

            # An update of the ConfigMap: a new version swapped in.
            mount_config_map(lists, {key: value + "plimbus\n" for key, value in config_map.items()}, 2)
            start = time.time()
            while '"correct":true' not in get(port, "/v1/check?word=plimbus")[1]:
                self.assertLess(time.time() - start, 2.0, "the updated ConfigMap was not taken within 2 s")
                time.sleep(0.02)
        finally:
            server.send_signal(signal.SIGTERM)
            self.assertEqual(server.wait(30), 0)
            log.close()
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
