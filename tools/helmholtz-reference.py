#!/usr/bin/python3
"""Independent evaluator of a Helmholtz-energy equation of state and writer of
reference tables for the fluid tests.

Source of the equations: the fluid files of the CoolProp fluid library (MIT
licence, https://github.com/CoolProp/CoolProp, dev/fluids/*.json), as copied
into a folder such as /work/shared/data/fluids.  Only the first equation of
state of a file ("EOS"[0]) is read: its ideal ("alpha0") and residual
("alphar") term lists, its reducing state ("STATES"/"reducing"), its molar
mass and its gas constant.  Nothing of the program's own property code is
used: this file is written from the term definitions alone, so that the two
can be compared.

Usage:
  tools/helmholtz-reference.py --check FLUID_DIR
      runs the self-checks (analytic derivatives against difference
      quotients, published check values of several equations) and exits
      non-zero when one fails.
  tools/helmholtz-reference.py FLUID_DIR OUT_DIR [Fluid ...]
      writes OUT_DIR/<Fluid>.csv for the named fluids (default: the list
      DEFAULT_FLUIDS below).
  tools/helmholtz-reference.py --compressed-liquid FLUID_DIR OUT_DIR Fluid ...
      writes OUT_DIR/<Fluid>-compressed-liquid.csv: the liquid root at
      pressures from just below to 1.1 times the saturation pressure of the
      equation (the rows below it are the liquid's continuation past the
      saturation line, where the liquid root still exists), over the liquid
      range.  A program whose saturation pressure differs a little from the
      equation's checks the rows it calls liquid.

Table layout: '#' comment lines (source file, its equation's reference key,
constants, units, the h and s zero), then the header line
  kind,T_K,P_kPa,rho_kg_m3,h_kJ_kg,s_kJ_kgK,cv_kJ_kgK,cp_kJ_kgK,w_m_s
kind is liquid, vapor or supercritical for single-phase states solved from
(T, P), satliq and satvap for the two sides of the saturation line at T,
found from the phase-equilibrium conditions (equal pressure and equal Gibbs
energy of both phases).  Units K, kPa, kg/m^3, kJ/kg, kJ/(kg K), m/s.
"""
import json
import math
import os
import sys

import numpy as np
from scipy import optimize

# ---------------------------------------------------------------------------
# Equation of state
# ---------------------------------------------------------------------------


class Eos:
    """One Helmholtz equation of state read from a fluid file."""

    def __init__(self, path, anc_dir=None):
        with open(path) as f:
            data = json.load(f)
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        eos = data["EOS"][0]
        self.source = data.get("_source", "")
        self.key = eos.get("BibTeX_EOS", "")
        self.Rmol = float(eos["gas_constant"])          # J/(mol K)
        self.M = float(eos["molar_mass"])               # kg/mol
        red = eos["STATES"]["reducing"]
        self.Tr = float(red["T"])                       # K
        self.rhor = float(red["rhomolar"]) * self.M     # kg/m^3
        self.pr_json = float(red["p"]) / 1000.0         # kPa, as the file states
        self.R = self.Rmol / self.M / 1000.0            # kJ/(kg K)
        self.Ttriple = float(eos.get("Ttriple", 0.0))
        self.Tmax = float(eos.get("T_max", 0.0))
        self.pmax = float(eos.get("p_max", 0.0)) / 1000.0
        self.pseudo_pure = bool(eos.get("pseudo_pure", False))
        self.alpha0 = eos["alpha0"]
        self.alphar = eos["alphar"]
        self.ancillaries = data.get("ANCILLARIES", {})
        if "_ancillaries_from" in data:
            # a file of this folder that is not from the collection borrows the
            # collection's ancillary equations of the same substance (they only
            # give starting values of the phase-equilibrium solve)
            with open(os.path.join(anc_dir or os.path.dirname(path), data["_ancillaries_from"])) as f:
                self.ancillaries = json.load(f).get("ANCILLARIES", {})
        self.reference = "the file's own"
        for term in self.alpha0:
            if term["type"] == "IdealGasHelmholtzEnthalpyEntropyOffset":
                self.reference = term.get("reference", "offset")
        for term in self.alpha0 + self.alphar:
            if term["type"] not in IDEAL_TERMS and term["type"] not in RESIDUAL_TERMS:
                raise ValueError("%s: unknown term type %s" % (path, term["type"]))

    # -- ideal part ---------------------------------------------------------
    def ideal(self, tau, delta):
        """(a0, a0_d, a0_dd, a0_t, a0_tt); a0_dt is 0."""
        a = math.log(delta)
        at = 0.0
        att = 0.0
        T = self.Tr / tau
        for term in self.alpha0:
            v, vt, vtt = IDEAL_TERMS[term["type"]](term, tau, T, self.Tr)
            a += v
            at += vt
            att += vtt
        return a, 1.0 / delta, -1.0 / delta ** 2, at, att

    # -- residual part ------------------------------------------------------
    def residual(self, tau, delta):
        """(ar, ar_d, ar_dd, ar_t, ar_tt, ar_dt)."""
        s = np.zeros(6)
        for term in self.alphar:
            s += RESIDUAL_TERMS[term["type"]](term, tau, delta)
        return s

    # -- properties at (T, rho) ---------------------------------------------
    def pressure(self, T, rho):
        tau, delta = self.Tr / T, rho / self.rhor
        r = self.residual(tau, delta)
        return rho * self.R * T * (1.0 + delta * r[1])

    def dpdrho(self, T, rho):
        tau, delta = self.Tr / T, rho / self.rhor
        r = self.residual(tau, delta)
        return self.R * T * (1.0 + 2.0 * delta * r[1] + delta ** 2 * r[2])

    def props(self, T, rho):
        """dict of P (kPa), h (kJ/kg), s (kJ/kg-K), cv, cp, w (m/s), g."""
        tau, delta = self.Tr / T, rho / self.rhor
        i0, _, _, i0t, i0tt = self.ideal(tau, delta)
        r, rd, rdd, rt, rtt, rdt = self.residual(tau, delta)
        R = self.R
        P = rho * R * T * (1.0 + delta * rd)
        h = R * T * (1.0 + tau * (i0t + rt) + delta * rd)
        s = R * (tau * (i0t + rt) - i0 - r)
        cv = -R * tau ** 2 * (i0tt + rtt)
        num = (1.0 + delta * rd - delta * tau * rdt) ** 2
        den = 1.0 + 2.0 * delta * rd + delta ** 2 * rdd
        cp = cv + R * num / den
        w2 = R * 1000.0 * T * (den - num / (tau ** 2 * (i0tt + rtt)))
        g = R * T * (1.0 + i0 + r + delta * rd)
        return dict(P=P, h=h, s=s, cv=cv, cp=cp, w=math.sqrt(w2) if w2 > 0 else float("nan"), g=g)

    # -- ancillaries of the file (only starting values) ----------------------
    def anc(self, name, T):
        a = self.ancillaries.get(name)
        if a is None:
            return None
        Tr = float(a["T_r"])
        theta = 1.0 - T / Tr
        if theta <= 0:
            theta = 1e-12
        ssum = sum(n * theta ** t for n, t in zip(a["n"], a["t"]))
        if a.get("using_tau_r"):
            ssum *= Tr / T
        ref = float(a["reducing_value"])
        if a["type"] in ("pL", "pV"):
            return ref * math.exp(ssum) / 1000.0
        if a["type"] == "rhoLnoexp":
            return ref * (1.0 + ssum) * self.M
        return ref * math.exp(ssum) * self.M

    # -- phase equilibrium ---------------------------------------------------
    def saturation(self, T):
        """(P, rhoL, rhoV) at T from equal pressure and equal Gibbs energy."""
        rl0 = self.anc("rhoL", T)
        rv0 = self.anc("rhoV", T)
        if rl0 is None or rv0 is None:
            raise ValueError("no ancillary starting values")
        # Newton on the two reduced densities for equal reduced pressure
        # J = delta (1 + delta ar_d) and equal K = delta ar_d + ar + ln delta
        # (the Gibbs energy less terms common to both phases).
        tau = self.Tr / T
        dl, dv = rl0 / self.rhor, rv0 / self.rhor
        ok = False
        for _ in range(200):
            al = self.residual(tau, dl)
            av = self.residual(tau, dv)
            Jl, Jv = dl * (1 + dl * al[1]), dv * (1 + dv * av[1])
            Kl, Kv = dl * al[1] + al[0] + math.log(dl), dv * av[1] + av[0] + math.log(dv)
            Jdl = 1 + 2 * dl * al[1] + dl ** 2 * al[2]
            Jdv = 1 + 2 * dv * av[1] + dv ** 2 * av[2]
            Kdl = 2 * al[1] + dl * al[2] + 1 / dl
            Kdv = 2 * av[1] + dv * av[2] + 1 / dv
            F1, F2 = Jl - Jv, Kl - Kv
            det = Jdv * Kdl - Jdl * Kdv
            stepl = ((Kv - Kl) * Jdv - (Jv - Jl) * Kdv) / det
            stepv = ((Kv - Kl) * Jdl - (Jv - Jl) * Kdl) / det
            lam = 1.0
            while dl + lam * stepl <= 0 or dv + lam * stepv <= 0:
                lam /= 2
            dl += lam * stepl
            dv += lam * stepv
            if abs(stepl) < 1e-13 * dl and abs(stepv) < 1e-13 * dv:
                ok = True
                break
            # residuals at the level of rounding (the liquid's reduced
            # pressure is a small difference of terms of order delta)
            if abs(F1) < 1e-12 * dl and abs(F2) < 1e-12:
                ok = True
                break
        rl, rv = dl * self.rhor, dv * self.rhor
        if not ok or rl < 1.02 * rv:
            raise ValueError("saturation at %g K did not converge" % T)
        pl, pv = self.pressure(T, rl), self.pressure(T, rv)
        gl, gv = self.props(T, rl)["g"], self.props(T, rv)["g"]
        if abs(pl - pv) > 1e-7 * pv + 1e-11 * rl * self.R * T or abs(gl - gv) > 1e-9 * self.R * T:
            raise ValueError("saturation at %g K: phases not in equilibrium" % T)
        # the vapour side gives the better conditioned pressure
        return pv, rl, rv

    # -- density from (T, P) ------------------------------------------------
    def _branch_root(self, T, P, phase):
        """Density on the vapour or liquid branch where no phase equilibrium
        is solved (pseudo-pure fluids): the vapour branch runs from zero
        density up to the first maximum of p(rho), the liquid branch from a
        high density down to the first minimum."""
        f = lambda rho: self.pressure(T, rho) - P
        if phase == "vapor":
            lo = 1e-12 * self.rhor
            hi = lo
            for _ in range(2000):
                nxt = hi * 1.02
                if self.dpdrho(T, nxt) <= 0 or f(nxt) > 0:
                    hi = nxt
                    break
                hi = nxt
        else:
            hi = 4.0 * self.rhor
            lo = hi
            for _ in range(2000):
                nxt = lo / 1.002
                if self.dpdrho(T, nxt) <= 0 or f(nxt) < 0:
                    lo = nxt
                    break
                lo = nxt
        if f(lo) * f(hi) > 0:
            raise ValueError("root not bracketed at %g K, %g kPa (%s)" % (T, P, phase))
        return optimize.brentq(f, lo, hi, xtol=1e-14 * hi, rtol=1e-15, maxiter=500)

    def liquid_root(self, T, P, Ps, rl):
        """The liquid root at T near saturation (Ps, rl: the saturation
        pressure and liquid density of the equation at T), also a little
        below Ps, where the liquid branch goes on to its spinodal."""
        f = lambda rho: self.pressure(T, rho) - P
        if P >= Ps:
            lo, hi = rl, rl
            for _ in range(200):
                hi *= 1.01
                if f(hi) > 0:
                    break
        else:
            hi, lo = rl, rl
            for _ in range(20000):
                lo /= 1.0002
                if self.dpdrho(T, lo) <= 0:
                    raise ValueError("no liquid root at %g K, %g kPa" % (T, P))
                if f(lo) < 0:
                    break
        if f(lo) * f(hi) > 0:
            raise ValueError("liquid root not bracketed at %g K, %g kPa" % (T, P))
        rho = optimize.brentq(f, lo, hi, xtol=1e-15 * hi, rtol=1e-15, maxiter=500)
        if self.dpdrho(T, rho) <= 0:
            raise ValueError("unstable root at %g K, %g kPa" % (T, P))
        return rho

    def density(self, T, P, phase):
        """Root of p(T, rho) = P on the branch 'liquid' or 'vapor' (below the
        critical temperature, bounded by the saturated densities) or anywhere
        ('supercritical', where p rises monotonically with rho)."""
        f = lambda rho: self.pressure(T, rho) - P
        if self.pseudo_pure and phase != "supercritical":
            rho = self._branch_root(T, P, phase)
        elif phase == "vapor":
            _, rl, rv = self.saturation(T)
            lo, hi = 1e-12 * self.rhor, rv
        elif phase == "liquid":
            _, rl, rv = self.saturation(T)
            lo, hi = rl, rl
            for _ in range(200):
                hi *= 1.05
                if f(hi) > 0:
                    break
            else:
                raise ValueError("no liquid root at %g K, %g kPa" % (T, P))
        else:
            lo, hi = 1e-12 * self.rhor, self.rhor
            for _ in range(200):
                if f(hi) > 0:
                    break
                hi *= 1.2
            else:
                raise ValueError("no root at %g K, %g kPa" % (T, P))
        if not (self.pseudo_pure and phase != "supercritical"):
            if f(lo) * f(hi) > 0:
                raise ValueError("root not bracketed at %g K, %g kPa (%s)" % (T, P, phase))
            rho = optimize.brentq(f, lo, hi, xtol=1e-14 * hi, rtol=1e-15, maxiter=500)
        if self.dpdrho(T, rho) <= 0:
            raise ValueError("unstable root at %g K, %g kPa" % (T, P))
        return rho


# ---------------------------------------------------------------------------
# Ideal-gas term types: each returns (value, d/dtau, d2/dtau2)
# ---------------------------------------------------------------------------


def _lead(t, tau, T, Tr):
    return t["a1"] + t["a2"] * tau, t["a2"], 0.0


def _logtau(t, tau, T, Tr):
    a = t["a"]
    return a * math.log(tau), a / tau, -a / tau ** 2


def _power(t, tau, T, Tr):
    v = vt = vtt = 0.0
    for n, e in zip(t["n"], t["t"]):
        v += n * tau ** e
        vt += n * e * tau ** (e - 1)
        vtt += n * e * (e - 1) * tau ** (e - 2)
    return v, vt, vtt


def _pe_general(ns, thetas, cs, ds, tau):
    # n ln(c + d exp(theta tau))
    v = vt = vtt = 0.0
    for n, th, c, d in zip(ns, thetas, cs, ds):
        e = math.exp(th * tau)
        q = c + d * e
        v += n * math.log(q)
        vt += n * d * th * e / q
        vtt += n * c * d * th ** 2 * e / q ** 2
    return v, vt, vtt


def _planck(t, tau, T, Tr):
    k = len(t["n"])
    return _pe_general(t["n"], [-x for x in t["t"]], [1.0] * k, [-1.0] * k, tau)


def _planck_gen(t, tau, T, Tr):
    return _pe_general(t["n"], t["t"], t["c"], t["d"], tau)


def _planck_T(t, tau, T, Tr):
    k = len(t["n"])
    Tc = t["Tcrit"]
    return _pe_general(t["n"], [-v / Tc for v in t["v"]], [1.0] * k, [-1.0] * k, tau)


def _offset(t, tau, T, Tr):
    return t["a1"] + t["a2"] * tau, t["a2"], 0.0


def _cp0_integrals(F, f, T, Tr):
    """Contribution of an ideal-gas heat capacity cp0/R = f(T) with
    F(T) = int_T0^T f dT and G(T) = int_T0^T f/T dT:
    alpha = F/T - G, d alpha/d tau = F/Tr, d2 alpha/d tau2 = -f T^2/Tr^2."""
    Fv, Gv = F
    return Fv / T - Gv, Fv / Tr, -f * T ** 2 / Tr ** 2


def _cp0_poly_parts(cs, ts, T, T0):
    F = G = f = 0.0
    for c, e in zip(cs, ts):
        f += c * T ** e
        if abs(e + 1.0) < 1e-12:
            F += c * math.log(T / T0)
        else:
            F += c * (T ** (e + 1) - T0 ** (e + 1)) / (e + 1)
        if abs(e) < 1e-12:
            G += c * math.log(T / T0)
        else:
            G += c * (T ** e - T0 ** e) / e
    return F, G, f


def _cp0_const(t, tau, T, Tr):
    F, G, f = _cp0_poly_parts([t["cp_over_R"]], [0.0], T, t["T0"])
    return _cp0_integrals((F, G), f, T, Tr)


def _cp0_poly(t, tau, T, Tr):
    F, G, f = _cp0_poly_parts(t["c"], t["t"], T, t["T0"])
    return _cp0_integrals((F, G), f, T, Tr)


def _cp0_alylee(t, tau, T, Tr):
    # cp0/R = c0 + c1 ((c2/T)/sinh(c2/T))^2 + c3 ((c4/T)/cosh(c4/T))^2
    c = t["c"]
    T0 = t["T0"]
    c0, c1, c2 = c[0], c[1], c[2]
    c3, c4 = (c[3], c[4]) if len(c) > 3 else (0.0, 1.0)

    def Fi(x):  # antiderivatives in T
        u, v = c2 / x, c4 / x
        F = c0 * x + c1 * c2 / math.tanh(u) - c3 * c4 * math.tanh(v)
        G = (c0 * math.log(x) + c1 * (u / math.tanh(u) - math.log(math.sinh(u)))
             - c3 * (v * math.tanh(v) - math.log(math.cosh(v))))
        return F, G

    F1, G1 = Fi(T)
    F0, G0 = Fi(T0)
    u, v = c2 / T, c4 / T
    f = c0 + c1 * (u / math.sinh(u)) ** 2 + c3 * (v / math.cosh(v)) ** 2
    return _cp0_integrals((F1 - F0, G1 - G0), f, T, Tr)


IDEAL_TERMS = {
    "IdealGasHelmholtzLead": _lead,
    "IdealGasHelmholtzLogTau": _logtau,
    "IdealGasHelmholtzPower": _power,
    "IdealGasHelmholtzPlanckEinstein": _planck,
    "IdealGasHelmholtzPlanckEinsteinGeneralized": _planck_gen,
    "IdealGasHelmholtzPlanckEinsteinFunctionT": _planck_T,
    "IdealGasHelmholtzEnthalpyEntropyOffset": _offset,
    "IdealGasHelmholtzCP0Constant": _cp0_const,
    "IdealGasHelmholtzCP0PolyT": _cp0_poly,
    "IdealGasHelmholtzCP0AlyLee": _cp0_alylee,
}

# ---------------------------------------------------------------------------
# Residual term types: each returns the vector
# (a, a_d, a_dd, a_t, a_tt, a_dt) summed over the term list.
# Terms of the form n delta^d tau^t exp(E(delta, tau)) are evaluated through
# the derivatives of their logarithm L = ln n + d ln delta + t ln tau + E.
# ---------------------------------------------------------------------------


def _from_log(n, d, t, E, Ed, Edd, Et, Ett, Edt, tau, delta):
    T = n * delta ** d * tau ** t * math.exp(E)
    Ld = d / delta + Ed
    Ldd = -d / delta ** 2 + Edd
    Lt = t / tau + Et
    Ltt = -t / tau ** 2 + Ett
    return np.array([T, T * Ld, T * (Ld * Ld + Ldd), T * Lt, T * (Lt * Lt + Ltt),
                     T * (Ld * Lt + Edt)])


def _delta_power_exp(g, l, delta):
    """E = -g delta^l and its two delta derivatives (0 when l is 0)."""
    if l == 0:
        return 0.0, 0.0, 0.0
    return (-g * delta ** l, -g * l * delta ** (l - 1), -g * l * (l - 1) * delta ** (l - 2))


def _res_power(t, tau, delta):
    s = np.zeros(6)
    ls = t.get("l", [0] * len(t["n"]))
    for n, d, e, l in zip(t["n"], t["d"], t["t"], ls):
        E, Ed, Edd = _delta_power_exp(1.0, l, delta)
        s += _from_log(n, d, e, E, Ed, Edd, 0.0, 0.0, 0.0, tau, delta)
    return s


def _res_exponential(t, tau, delta):
    s = np.zeros(6)
    for n, d, e, g, l in zip(t["n"], t["d"], t["t"], t["g"], t["l"]):
        E, Ed, Edd = _delta_power_exp(g, l, delta)
        s += _from_log(n, d, e, E, Ed, Edd, 0.0, 0.0, 0.0, tau, delta)
    return s


def _res_double_exp(t, tau, delta):
    s = np.zeros(6)
    for n, d, e, gd, ld, gt, lt in zip(t["n"], t["d"], t["t"], t["gd"], t["ld"], t["gt"], t["lt"]):
        E, Ed, Edd = _delta_power_exp(gd, ld, delta)
        if lt != 0:
            Et0, Et, Ett = -gt * tau ** lt, -gt * lt * tau ** (lt - 1), -gt * lt * (lt - 1) * tau ** (lt - 2)
        else:
            Et0 = Et = Ett = 0.0
        s += _from_log(n, d, e, E + Et0, Ed, Edd, Et, Ett, 0.0, tau, delta)
    return s


def _res_lemmon2005(t, tau, delta):
    s = np.zeros(6)
    for n, d, e, l, m in zip(t["n"], t["d"], t["t"], t["l"], t["m"]):
        E, Ed, Edd = _delta_power_exp(1.0, l, delta)
        if m != 0:
            Et0, Et, Ett = -tau ** m, -m * tau ** (m - 1), -m * (m - 1) * tau ** (m - 2)
        else:
            Et0 = Et = Ett = 0.0
        s += _from_log(n, d, e, E + Et0, Ed, Edd, Et, Ett, 0.0, tau, delta)
    return s


def _res_gaussian(t, tau, delta):
    s = np.zeros(6)
    for n, d, e, eta, eps, beta, gam in zip(t["n"], t["d"], t["t"], t["eta"], t["epsilon"],
                                             t["beta"], t["gamma"]):
        E = -eta * (delta - eps) ** 2 - beta * (tau - gam) ** 2
        s += _from_log(n, d, e, E, -2 * eta * (delta - eps), -2 * eta,
                       -2 * beta * (tau - gam), -2 * beta, 0.0, tau, delta)
    return s


def _res_gaob(t, tau, delta):
    # n delta^d tau^t exp(eta (delta - eps)^2 + 1/(beta (tau - gamma)^2 + b))
    s = np.zeros(6)
    for n, d, e, eta, beta, gam, eps, b in zip(t["n"], t["d"], t["t"], t["eta"], t["beta"],
                                                t["gamma"], t["epsilon"], t["b"]):
        q = beta * (tau - gam) ** 2 + b
        E = eta * (delta - eps) ** 2 + 1.0 / q
        Et = -2 * beta * (tau - gam) / q ** 2
        Ett = -2 * beta / q ** 2 + 8 * beta ** 2 * (tau - gam) ** 2 / q ** 3
        s += _from_log(n, d, e, E, 2 * eta * (delta - eps), 2 * eta, Et, Ett, 0.0, tau, delta)
    return s


def _res_nonanalytic(t, tau, delta):
    """n Delta^b delta psi, the non-analytic critical terms (derivatives as in
    the IAPWS-95 release, Table 5)."""
    s = np.zeros(6)
    for n, a, b, beta, A, B, C, D in zip(t["n"], t["a"], t["b"], t["beta"], t["A"], t["B"],
                                         t["C"], t["D"]):
        dm1 = delta - 1.0
        u = dm1 * dm1
        theta = (1.0 - tau) + A * u ** (1.0 / (2 * beta)) if u > 0 else (1.0 - tau)
        Delta = theta ** 2 + (B * u ** a if u > 0 else 0.0)
        psi = math.exp(-C * u - D * (tau - 1.0) ** 2)
        psi_d = -2 * C * dm1 * psi
        psi_dd = (2 * C * u - 1) * 2 * C * psi
        psi_t = -2 * D * (tau - 1) * psi
        psi_tt = (2 * D * (tau - 1) ** 2 - 1) * 2 * D * psi
        psi_dt = 4 * C * D * dm1 * (tau - 1) * psi
        if u > 0:
            ib = 1.0 / (2 * beta)
            dD = dm1 * (A * theta * 2 / beta * u ** (ib - 1) + 2 * B * a * u ** (a - 1))
            ddD = (1.0 / dm1) * dD + u * (4 * B * a * (a - 1) * u ** (a - 2)
                                          + 2 * A ** 2 * (1 / beta) ** 2 * (u ** (ib - 1)) ** 2
                                          + A * theta * 4 / beta * (ib - 1) * u ** (ib - 2))
        else:
            dD = 0.0
            ddD = 0.0
        if Delta > 0:
            Db = Delta ** b
            Db_d = b * Delta ** (b - 1) * dD
            Db_dd = b * (Delta ** (b - 1) * ddD + (b - 1) * Delta ** (b - 2) * dD ** 2)
            Db_t = -2 * theta * b * Delta ** (b - 1)
            Db_tt = 2 * b * Delta ** (b - 1) + 4 * theta ** 2 * b * (b - 1) * Delta ** (b - 2)
            Db_dt = (-A * b * 2 / beta * Delta ** (b - 1) * dm1 * (u ** (ib - 1) if u > 0 else 0.0)
                     - 2 * theta * b * (b - 1) * Delta ** (b - 2) * dD)
        else:
            Db = Db_d = Db_dd = Db_t = Db_tt = Db_dt = 0.0
        s += n * np.array([
            Db * delta * psi,
            Db * (psi + delta * psi_d) + Db_d * delta * psi,
            Db * (2 * psi_d + delta * psi_dd) + 2 * Db_d * (psi + delta * psi_d) + Db_dd * delta * psi,
            delta * (Db_t * psi + Db * psi_t),
            delta * (Db_tt * psi + 2 * Db_t * psi_t + Db * psi_tt),
            Db * (psi_t + delta * psi_dt) + delta * Db_d * psi_t + Db_t * (psi + delta * psi_d)
            + Db_dt * delta * psi,
        ])
    return s


RESIDUAL_TERMS = {
    "ResidualHelmholtzPower": _res_power,
    "ResidualHelmholtzExponential": _res_exponential,
    "ResidualHelmholtzDoubleExponential": _res_double_exp,
    "ResidualHelmholtzLemmon2005": _res_lemmon2005,
    "ResidualHelmholtzGaussian": _res_gaussian,
    "ResidualHelmholtzGaoB": _res_gaob,
    "ResidualHelmholtzNonAnalytic": _res_nonanalytic,
}


# Equations that the collection does not hold (an older publication than the
# collection's), in the same layout, each naming its source in "_source".
EXTRA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helmholtz-reference-extra")


def fluid_path(fluid_dir, name):
    path = os.path.join(fluid_dir, name + ".json")
    if not os.path.exists(path):
        path = os.path.join(EXTRA_DIR, name + ".json")
    return path


# ---------------------------------------------------------------------------
# Self-checks
# ---------------------------------------------------------------------------


def check_derivatives(eos, failures):
    """Analytic derivatives against central difference quotients."""
    for tau, delta in [(0.6, 0.3), (1.3, 2.4), (0.95, 1.07), (2.0, 0.01), (1.02, 0.9)]:
        h = 1e-5
        r = eos.residual(tau, delta)
        rd = (eos.residual(tau, delta * (1 + h)) - eos.residual(tau, delta * (1 - h))) / (2 * h * delta)
        rt = (eos.residual(tau * (1 + h), delta) - eos.residual(tau * (1 - h), delta)) / (2 * h * tau)
        pairs = [(r[1], rd[0]), (r[2], rd[1]), (r[3], rt[0]), (r[4], rt[3]), (r[5], rt[1]), (r[5], rd[3])]
        i = eos.ideal(tau, delta)
        it = [(eos.ideal(tau * (1 + h), delta)[k] - eos.ideal(tau * (1 - h), delta)[k]) / (2 * h * tau)
              for k in (0, 3)]
        pairs += [(i[3], it[0]), (i[4], it[1])]
        scale = 1.0 + np.max(np.abs(r)) + abs(i[3]) + abs(i[4])
        for k, (a, b) in enumerate(pairs):
            if abs(a - b) > 2e-6 * scale:
                failures.append("%s derivative %d at tau=%g delta=%g: %.10g vs %.10g"
                                % (eos.name, k, tau, delta, a, b))


def rel(a, b):
    return abs(a - b) / abs(b)


def check_published(fluid_dir, failures):
    def load(name):
        return Eos(fluid_path(fluid_dir, name), fluid_dir)

    # IAPWS-95 release (IAPWS R6-95(2018)), Table 7: single-phase states.
    # T/K, rho/(kg/m3), p/MPa, cv/(kJ/kg K), w/(m/s), s/(kJ/kg K)
    water = load("Water")
    table7 = [
        (300, 0.9965560e3, 0.992418352e-1, 0.413018112e1, 0.150151914e4, 0.393062643),
        (300, 0.1005308e4, 0.200022515e2, 0.406798347e1, 0.153492501e4, 0.387405401),
        (300, 0.1188202e4, 0.700004704e3, 0.346135580e1, 0.244357992e4, 0.132609616),
        (500, 0.4350000, 0.999679423e-1, 0.150817541e1, 0.548314253e3, 0.794488271e1),
        (500, 0.4532000e1, 0.999938125, 0.166991025e1, 0.535739001e3, 0.682502725e1),
        (500, 0.8380250e3, 0.100003858e2, 0.322106219e1, 0.127128441e4, 0.256690918e1),
        (647, 0.3580000e3, 0.220384756e2, 0.618315728e1, 0.252145078e3, 0.432092307e1),
        (900, 0.2410000, 0.100062559, 0.175890657e1, 0.724027147e3, 0.916653194e1),
        (900, 0.5261500e2, 0.200000690e2, 0.193510526e1, 0.698445674e3, 0.659070225e1),
        (900, 0.8707690e3, 0.700000006e3, 0.266422350e1, 0.201933608e4, 0.417223802e1),
    ]
    for T, rho, p, cv, w, s in table7:
        pr = water.props(T, rho)
        # the release's entropy zero is the liquid at the triple point; the
        # file's ideal part has the same zero, so s compares directly
        for name, a, b, tol in (("p", pr["P"] / 1000, p, 2e-8), ("cv", pr["cv"], cv, 2e-8),
                                ("w", pr["w"], w, 2e-8), ("s", pr["s"], s, 2e-7)):
            if rel(a, b) > tol:
                failures.append("water %s at %g K, %g kg/m3: %.9g vs %.9g" % (name, T, rho, a, b))
    # IAPWS-95 release, Table 8: saturation. T, p/MPa, rho', rho''
    for T, p, rl, rv in [(275, 0.698451167e-3, 0.999887406e3, 0.550664919e-2),
                         (450, 0.932203564, 0.890341250e3, 0.481200360e1),
                         (625, 0.169082693e2, 0.567090385e3, 0.118290280e3)]:
        ps, rl_, rv_ = water.saturation(T)
        for name, a, b in (("psat", ps / 1000, p), ("rho'", rl_, rl), ("rho''", rv_, rv)):
            if rel(a, b) > 2e-8:
                failures.append("water %s at %g K: %.9g vs %.9g" % (name, T, a, b))
    # An evaluation written apart from this one (Debian package python3-iapws)
    try:
        import iapws
        for T in (280.0, 350.0, 450.0, 600.0, 700.0, 1000.0):
            for P in (50.0, 1000.0, 10000.0, 40000.0):
                ref = iapws.IAPWS95(T=T, P=P / 1000.0)
                phase = "supercritical" if T >= water.Tr else (
                    "liquid" if P > water.saturation(T)[0] else "vapor")
                rho = water.density(T, P, phase)
                pr = water.props(T, rho)
                for name, a, b in (("rho", rho, ref.rho), ("h", pr["h"], ref.h), ("s", pr["s"], ref.s),
                                   ("cp", pr["cp"], ref.cp), ("w", pr["w"], ref.w)):
                    if abs(a - b) > 1e-6 * abs(b) + 1e-6:
                        failures.append("water %s at %g K %g kPa: %.9g vs iapws %.9g" % (name, T, P, a, b))
    except ImportError:
        failures.append("python3-iapws missing: water not compared with it")

    # Critical pressures: p(Tc, rho_c) of each equation against the value its
    # publication states (kPa).
    for name, pc, tol in (("Water", 22064.0, 1e-5), ("CarbonDioxide", 7377.3, 2e-5),
                          ("Methane", 4599.2, 2e-5), ("Ethane", 4872.2, 2e-5),
                          ("R134a", 4056.29, 1e-4), ("R32", 5782.0, 2e-4),
                          ("Argon", 4863.0, 2e-5), ("Nitrogen", 3395.8, 1e-4)):
        e = load(name)
        p = e.pressure(e.Tr, e.rhor)
        if rel(p, pc) > tol:
            failures.append("%s p(Tc, rho_c) = %.6g kPa, published %.6g" % (name, p, pc))

    # Published saturation points of other equations:
    # Span and Wagner (1996), CO2 triple point 216.592 K, 0.51795 MPa;
    # Setzmann and Wagner (1991), methane normal boiling point 111.6672 K;
    # Tillner-Roth and Baehr (1994), R134a normal boiling point 247.076 K.
    for name, T, p, tol in (("CarbonDioxide", 216.592, 517.95, 2e-4),
                            ("Methane", 111.6672, 101.325, 2e-5),
                            ("R134a", 247.076, 101.325, 2e-4)):
        e = load(name)
        ps = e.saturation(T)[0]
        if rel(ps, p) > tol:
            failures.append("%s saturation pressure at %g K: %.6g kPa, published %.6g" % (name, T, ps, p))


def check_extra(fluid_dir, failures):
    """The equations of EXTRA_DIR against values printed in their sources."""
    def load(name):
        return Eos(fluid_path(fluid_dir, name), fluid_dir)

    # Ammonia, saturation table of the publication (as reprinted in H.D. Baehr,
    # R. Tillner-Roth, Thermodynamic Properties of Environmentally Acceptable
    # Refrigerants, Springer 1995): T, p/MPa, rho', rho'', h''-h', s''-s'
    amm = load("Ammonia-TillnerRoth1993")
    for T, p, rl, rv, dh, ds in [(273.15, 0.42938, 638.57, 3.4567, 1262.2, 4.6210),
                                 (323.15, 2.03403, 562.86, 15.785, 1050.5, 3.2507),
                                 (373.15, 6.25527, 456.63, 56.117, 715.63, 1.9178)]:
        ps, rl_, rv_ = amm.saturation(T)
        hl, hv = amm.props(T, rl_), amm.props(T, rv_)
        for name, a, b, tol in (("psat", ps / 1000, p, 2e-5), ("rho'", rl_, rl, 1e-5), ("rho''", rv_, rv, 1e-4),
                                ("dh", hv["h"] - hl["h"], dh, 1e-4), ("ds", hv["s"] - hl["s"], ds, 1e-4)):
            if rel(a, b) > tol:
                failures.append("ammonia %s at %g K: %.7g vs %.7g" % (name, T, a, b))
    if rel(amm.pressure(amm.Tr, amm.rhor), 11333.0) > 6e-4:
        failures.append("ammonia p(Tc, rho_c) %.6g" % amm.pressure(amm.Tr, amm.rhor))
    # R22, Wagner, Marx and Pruss (1993), Table 11: T, p/MPa, rho, cv, cp, w
    r22 = load("R22-WagnerMarxPruss1993")
    for T, p, rho, cv, cp, w in [(273.15, 1.0, 1283.58841, 0.67801, 1.17239, 665.35405),
                                 (323.15, 1.0, 36.58815, 0.62447, 0.79727, 173.92097)]:
        phase = "liquid" if p * 1000 > r22.saturation(T)[0] else "vapor"
        rho_ = r22.density(T, p * 1000, phase)
        pr = r22.props(T, rho_)
        for name, a, b in (("rho", rho_, rho), ("cv", pr["cv"], cv), ("cp", pr["cp"], cp), ("w", pr["w"], w)):
            if rel(a, b) > 2e-5:
                failures.append("R22 %s at %g K %g MPa: %.8g vs %.8g" % (name, T, p, a, b))
    # R152a (Kim, Borgnakke and Sonntag 1997): 4518.6 kPa at (386.41 K, 368 kg/m^3)
    r152a = load("R152a-Kim1997")
    if rel(r152a.pressure(r152a.Tr, r152a.rhor), 4518.6) > 3e-4:
        failures.append("R152a p(Tc, rho_r) %.6g" % r152a.pressure(r152a.Tr, r152a.rhor))
    # Helium: about the critical pressure 227.46 kPa at (Tc, rho_r)
    he = load("Helium-McCartyArp1990")
    if rel(he.pressure(he.Tr, he.rhor), 227.46) > 5e-3:
        failures.append("helium p(Tc, rho_r) %.6g" % he.pressure(he.Tr, he.rhor))


def run_checks(fluid_dir):
    failures = []
    for fname in sorted(os.listdir(fluid_dir)):
        if fname.endswith(".json"):
            check_derivatives(Eos(os.path.join(fluid_dir, fname)), failures)
    for fname in sorted(os.listdir(EXTRA_DIR)):
        if fname.endswith(".json"):
            check_derivatives(Eos(os.path.join(EXTRA_DIR, fname), fluid_dir), failures)
    check_published(fluid_dir, failures)
    check_extra(fluid_dir, failures)
    for f in failures:
        print("FAIL:", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


# ---------------------------------------------------------------------------
# Reference tables
# ---------------------------------------------------------------------------

# Fluids whose file holds the equation that the program's fluid type uses,
# with the temperature and pressure range of that type (K, K, kPa): rows are
# made only inside it.
DEFAULT_FLUIDS = {
    "Water": (273.149, 5000, 1000000),
    "Methane": (90.7, 625, 100000),
    "CarbonDioxide": (216.591, 1100, 800000),
    "Ethane": (90.348, 675, 900000),
    "R134a": (169.85, 460, 70000),
    "R32": (136.34, 435, 70000),
    "Fluorine": (53.481, 300, 20000),
    "Methanol": (175.61, 570, 800000),
    "RC318": (233.5, 623, 60000),
    "Air": (60, 2000, 2000000),
    "Argon": (83.806, 700, 1000000),
    "Oxygen": (54.36, 300, 82000),
    "Toluene": (178.18, 700, 500000),
    "n-Heptane": (182.55, 750, 100000),
    "n-Dodecane": (263.6, 800, 700000),
    "R143a": (161.34, 650, 50000),
    "R123": (166, 525, 40000),
    "R124": (100, 450, 40000),
    "Ammonia-TillnerRoth1993": (195.495, 700, 100000),
    "Helium-McCartyArp1990": (2.1768, 1500, 100000),
    "R22-WagnerMarxPruss1993": (116, 550.001, 200000),
    "R152a-Kim1997": (213, 433.01, 20000),
    "R23-Penoncello2000": (118.02, 475, 120000),
    "R125-AstinaSato2004": (172.52, 500, 70000),
    "R116-Kozlov1996": (176, 425, 50000),
    "Ethanol-DillonPenoncello2004": (250, 650, 280000),
    "HydrogenSulfide-LemmonSpan2006": (187.67, 760, 170000),
    "Hydrogen-MBWR": (13.95, 500, 40000),
    "CarbonMonoxide-MBWR": (68.127, 1000, 30000),
    "n-Hexane-BWR": (222.04, 644, 55000),
    "Deuterium-MBWR": (18.71, 423, 320000),
    "n-Pentane-SpanWagner2003": (177, 590, 55000),
    "n-Octane-SpanWagner2003": (216.37, 750, 100000),
    "Cyclohexane-Penoncello1995": (279.4699, 700, 80000),
    "SulfurHexafluoride-SpanWagner2003": (222.38, 750, 60000),
    "R227ea-12term": (146.35, 475, 60000),
    "Isopentane": (200, 600, 10000),
    "Neon-Katti1986": (24.56, 700, 70000),
    "Xenon": (161.4, 750, 100000),
    "Krypton": (115.77, 750, 100000),
}

COLUMNS = "kind,T_K,P_kPa,rho_kg_m3,h_kJ_kg,s_kJ_kgK,cv_kJ_kgK,cp_kJ_kgK,w_m_s"


def _row(eos, kind, T, P, rho, digits=10):
    pr = eos.props(T, rho)
    vals = [T, P, rho, pr["h"], pr["s"], pr["cv"], pr["cp"], pr["w"]]
    if not all(math.isfinite(v) for v in vals):
        raise ValueError("non-finite property at %g K" % T)
    return kind + "," + ",".join("%.*g" % (digits, v) for v in vals)


def make_table(eos, Tmin, Tmax, Pmax):
    Tc = eos.Tr
    Pc = eos.pressure(Tc, eos.rhor)
    Tmax = min(Tmax, eos.Tmax) if eos.Tmax > 0 else Tmax
    Pmax = min(Pmax, eos.pmax) if eos.pmax > 0 else Pmax
    Tlo = max(Tmin, eos.Ttriple) * 1.02
    rows = []
    # saturation line
    if not eos.pseudo_pure:
        for T in np.linspace(Tlo, 0.97 * Tc, 6):
            T = float("%.6g" % T)
            try:
                ps, rl, rv = eos.saturation(T)
            except ValueError as exc:
                print("  skipped:", exc)
                continue
            rows.append(_row(eos, "satliq", T, ps, rl))
            rows.append(_row(eos, "satvap", T, ps, rv))
    # single-phase states
    temps = [float("%.5g" % T) for T in np.linspace(Tlo, 0.95 * Tc, 4)]
    temps += [float("%.5g" % T) for T in (1.05 * Tc, 1.3 * Tc, 2.0 * Tc, 0.98 * Tmax) if T < Tmax]
    for T in temps:
        if T < Tc:
            if eos.pseudo_pure:
                pv = eos.anc("pV", T) or eos.anc("pS", T)
                pl = eos.anc("pL", T) or pv
                psat_lo, psat_hi = min(pv, pl), max(pv, pl)
            else:
                psat_lo = psat_hi = eos.saturation(T)[0]
            cases = [("vapor", 0.5 * psat_lo), ("vapor", 0.05 * psat_lo),
                     ("liquid", psat_hi + 0.2 * Pc), ("liquid", 2 * Pc), ("liquid", 10 * Pc),
                     ("liquid", 0.9 * Pmax)]
        else:
            cases = [("supercritical", f * Pc) for f in (0.01, 0.2, 1.0, 2.0, 10.0)]
            cases.append(("supercritical", 0.9 * Pmax))
        seen = set()
        for phase, P in cases:
            P = float("%.6g" % P)
            if P > Pmax or P < 1e-5 or P in seen:
                continue
            if abs(T / Tc - 1) < 0.06 and 0.6 * Pc < P < 1.6 * Pc:
                continue        # too close to the critical point for a table test
            seen.add(P)
            try:
                rho = eos.density(T, P, phase)
            except ValueError as exc:
                print("  skipped:", exc)
                continue
            rows.append(_row(eos, phase, T, P, rho))
    return rows, Pc


def write_table(eos, out_dir, Tmin, Tmax, Pmax):
    rows, Pc = make_table(eos, Tmin, Tmax, Pmax)
    path = os.path.join(out_dir, eos.name + ".csv")
    with open(path, "w") as f:
        f.write("# Reference states of %s written by tools/helmholtz-reference.py\n" % eos.name)
        if eos.source:
            f.write("# Equation: %s, file tools/helmholtz-reference-extra/%s.json: %s\n"
                    % (eos.key, eos.name, eos.source))
        else:
            f.write("# Equation: %s, \"EOS\"[0] of the CoolProp fluid file %s.json (reference key %s)\n"
                    % (eos.key, eos.name, eos.key))
        f.write("# Constants of that equation: R = %.10g J/(mol K), M = %.10g kg/kmol, "
                "Tr = %.10g K, rho_r = %.10g kg/m^3; p(Tr, rho_r) = %.8g kPa\n"
                % (eos.Rmol, eos.M * 1000, eos.Tr, eos.rhor, Pc))
        f.write("# Units: K, kPa, kg/m^3, kJ/kg, kJ/(kg K), m/s. h and s have the zero of the "
                "file's ideal part (reference: %s); compare differences\n" % eos.reference)
        f.write("# Rows: single-phase states from (T, P) (liquid, vapor, supercritical) and both "
                "sides of the saturation line from the phase-equilibrium conditions (satliq, satvap)\n")
        f.write(COLUMNS + "\n")
        for r in rows:
            f.write(r + "\n")
    print("wrote %s (%d rows)" % (path, len(rows)))


# P / Psat - 1 of the compressed-liquid rows; the negative ones are for a
# program whose saturation pressure lies a little below the equation's.
NEAR_SATURATION = (-3e-5, -1e-5, -3e-6, 1e-6, 3e-6, 1e-5, 3e-5, 1e-4, 3e-4, 1e-3,
                   3e-3, 0.01, 0.02, 0.05, 0.1)


def write_compressed_liquid(eos, out_dir, Tmin):
    Tc = eos.Tr
    Tlo = max(Tmin, eos.Ttriple) * 1.02
    rows = []
    for T in np.linspace(Tlo, 0.98 * Tc, 12):
        T = float("%.6g" % T)
        try:
            ps, rl, _ = eos.saturation(T)
        except ValueError as exc:
            print("  skipped:", exc)
            continue
        for e in NEAR_SATURATION:
            P = ps * (1 + e)
            try:
                rho = eos.liquid_root(T, P, ps, rl)
            except ValueError as exc:
                print("  skipped:", exc)
                continue
            rows.append(_row(eos, "liquid", T, P, rho, 15))
    path = os.path.join(out_dir, eos.name + "-compressed-liquid.csv")
    with open(path, "w") as f:
        f.write("# Compressed liquid of %s near saturation, written by tools/helmholtz-reference.py "
                "--compressed-liquid\n" % eos.name)
        f.write("# Equation: %s (%s); the same constants and units as %s.csv\n"
                % (eos.key, eos.source or "CoolProp fluid file %s.json" % eos.name, eos.name))
        f.write("# Rows: the liquid root of p(T, rho) = P at P = Psat (1 + e), e from %g to %g, "
                "Psat of the equation's own phase equilibrium at T\n" % (NEAR_SATURATION[0], NEAR_SATURATION[-1]))
        f.write(COLUMNS + "\n")
        for r in rows:
            f.write(r + "\n")
    print("wrote %s (%d rows)" % (path, len(rows)))
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "--check":
        return run_checks(argv[2])
    if len(argv) >= 5 and argv[1] == "--compressed-liquid":
        os.makedirs(argv[3], exist_ok=True)
        for name in argv[4:]:
            Tmin = DEFAULT_FLUIDS.get(name, (0.0,))[0]
            write_compressed_liquid(Eos(fluid_path(argv[2], name), argv[2]), argv[3], Tmin)
        return 0
    if len(argv) < 3:
        print(__doc__)
        return 2
    fluid_dir, out_dir = argv[1], argv[2]
    names = argv[3:] or list(DEFAULT_FLUIDS)
    os.makedirs(out_dir, exist_ok=True)
    for name in names:
        Tmin, Tmax, Pmax = DEFAULT_FLUIDS.get(name, (0.0, 1e9, 1e9))
        eos = Eos(fluid_path(fluid_dir, name), fluid_dir)
        write_table(eos, out_dir, Tmin, Tmax, Pmax)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
