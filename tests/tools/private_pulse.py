"""A private PulseAudio server for the tests and the benchmarks that listen
to the game: a null sink whose monitor can be recorded, on a socket of its
own under a work folder, so that runs beside each other never share one.

  pulse = Pulse(work)          starts it (Broken if it does not answer)
  pulse.env                    the environment a client (the game, parec) uses
  pulse.kill(); pulse.start()  kills it as a crash does, starts it again on
                               the same socket
  pulse.stop()                 ends it"""
import os
import signal
import subprocess
import time


class Broken(Exception):
    """Something a measurement or a test needs did not work."""


class Pulse:
    def __init__(self, work, verbose=False):
        self.dir = os.path.join(work, "pulse")
        os.makedirs(os.path.join(self.dir, "rt"), exist_ok=True)
        self.sock = os.path.join(self.dir, "sock")
        self.verbose = verbose
        self.env = dict(os.environ, PULSE_SERVER="unix:" + self.sock, PULSE_RUNTIME_PATH=os.path.join(self.dir, "rt"),
                        HOME=self.dir, SDL_AUDIODRIVER="pulseaudio")
        self.log = open(os.path.join(self.dir, "log"), "a")
        self.proc = None
        self.start()

    def answers(self):
        return subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0

    def start(self):
        # A server that was killed leaves its socket behind.
        if os.path.exists(self.sock):
            os.unlink(self.sock)
        cmd = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--disallow-module-loading=no", "-L", "module-null-sink",
               "-L", f"module-native-protocol-unix socket={self.sock} auth-anonymous=1"]
        if self.verbose:
            cmd.append("-vvvv")
        self.proc = subprocess.Popen(cmd, env=self.env, stdout=self.log, stderr=self.log)
        for _ in range(200):
            if self.answers():
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        raise Broken("the private PulseAudio server did not start")

    def streams(self):
        """The playback streams the server has now (one per open device)."""
        out = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=self.env, capture_output=True,
                             text=True)
        return [line for line in out.stdout.splitlines() if line.strip()]

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
